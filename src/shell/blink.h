#pragma once

#include "clock.h"

#include <QtGlobal>

#include <functional>

// The blink of the version notice: three times red for a second and black for a second, then
// red for good. Colours are Windows colour values (0x00BBGGRR).
namespace Blink {

inline constexpr quint32 Red = 255;
inline constexpr quint32 Black = 0;
inline constexpr int StepMs = 1000;

// Sets red at once and schedules the other six colours on the clock, StepMs apart; returns at
// once. setColour runs on the clock's thread and must stay callable while the clock lives.
void start(Clock& clock, std::function<void(quint32 colour)> setColour);

} // namespace Blink

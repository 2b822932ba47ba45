/*
 * Plays the blink as a chain of clock callbacks: each step sets one colour and schedules the next,
 * so start returns at once.
 */
#include "blink.h"

#include <array>
#include <memory>

namespace Blink {

namespace {

constexpr std::array<quint32, 7> Colours = {Red, Black, Red, Black, Red, Black, Red};

void showStep(Clock& clock, std::shared_ptr<std::function<void(quint32)>> setColour,
              std::size_t step) {
    (*setColour)(Colours[step]);
    // Step six sets the last red and schedules nothing, so red stays.
    if (step + 1 < Colours.size())
        clock.callAfter(StepMs,
                        [&clock, setColour, step] { showStep(clock, setColour, step + 1); });
}

} // namespace

void start(Clock& clock, std::function<void(quint32 colour)> setColour) {
    // Each scheduled lambda holds a copy of the shared pointer, so the one setter lives until the
    // last step has run.
    showStep(clock, std::make_shared<std::function<void(quint32)>>(std::move(setColour)), 0);
}

} // namespace Blink

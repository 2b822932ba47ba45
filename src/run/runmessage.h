#pragma once

#include "outcome.h"

#include <QString>

// A message of the run for the user: the common notice.
using RunMessage = Notice;

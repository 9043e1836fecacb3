#pragma once
// The whole trace facility: entries, vocabulary, formatter, manager and outputters.

#include "tracelog/TraceLogEntry.h"
#include "tracelog/TraceLogFormatter.h"
#include "tracelog/TraceLogLevels.h"
#include "tracelog/TraceLogManager.h"
#include "tracelog/TraceLogMutex.h"
#include "tracelog/TraceLogOutputter.h"

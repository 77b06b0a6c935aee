#pragma once

#include "UFileUtil.h"

#include <QString>
#include <functional>

// A text file that may be a pipe (a script given as /dev/stdin), decoded by
// the rule of ReadTextAsWritten: read to its end, waiting for the writer as
// long as it takes, yet asking stopped() at least every few hundred
// milliseconds; when that says true the read raises EAbort. A failure, or a
// device that has no end, raises EInOutError.
TTextAsWritten ReadTextAsWrittenUnlessStopped(const QString& fileName, const std::function<bool()>& stopped);

#pragma once
// The two renderers behind TNumberFormat::show, one for numbers and one for
// dates, apart so each reads on its own.

#include "NumberFormat.h"

#include <string>

namespace tovrell::number_format {

using TToken = TNumberFormat::TToken;
using TSection = TNumberFormat::TSection;

// `value` (not negative) through a section of digits, points and commas.
std::string ShowNumber(const TSection& section, double value);
// A serial date and time (not negative) through a section of date parts.
std::string ShowDate(const TSection& section, double serial, bool date1904);

}  // namespace tovrell::number_format

#pragma once
// Date parsing and formatting in the invariant culture (English names, month before day,
// "/" and ":" separators); the device's own culture is never consulted and no clock is read.
//
//   DateTimeHelper::toString(DateTime(2024, 3, 5, 14, 7, 9))               // "03/05/2024 14:07:09"
//   DateTimeHelper::toString(now, "MMM dd, yyyy(H:mm:ss)")                 // "Mar 05, 2024(14:07:09)"
//   DateTime d;
//   if (DateTimeHelper::tryParse("2024-03-05T14:07:09", d)) { ... }
//
// Texts that parse (letter case and surrounding blanks do not matter):
//   - month first, as the invariant short form: "3/5/2024", "03/05/2024 14:07:09",
//     "03-05-2024", "3.5.2024";
//   - year first: "2024-03-05", "2024/3/5", "2024-03-05T14:07:09.1234567";
//   - with an English month name, full or in three letters, anywhere in the date:
//     "Mar 5, 2024", "5 March 2024", "Tuesday, 05 March 2024 14:07" (a day name given must
//     match the date), "March 2024" and "2024-03" (the first day of that month);
//   - a two-digit year means 1950 to 2049;
//   - a time after the date: "H:mm", "H:mm:ss" or "H:mm:ss.fffffff", optionally followed by
//     "AM" or "PM" (hours 1 to 12 then), separated from the date by blanks or by "T".
// Texts with only a time, or with a time-zone mark ("Z", "+09:00"), are no date: the first
// would need today's date, the second a time-zone conversion, and moments are local readings.
//
// Formats (toString with a format): the one-letter standard formats d, D, f, F, g, G, M (m),
// s, t, T, u, Y (y), and custom formats of the specifiers d dd ddd dddd, M MM MMM MMMM,
// y yy yyy yyyy…, h hh, H HH, m mm, s ss, f…fffffff, F…FFFFFFF, t tt, g, the separators
// ":" and "/", quoted literals '…' or "…", "\" escapes and "%" for a lone specifier. Time-zone
// specifiers (z, K and the formats O, R, U) need a zone the value does not carry: such a format,
// like any malformed one, is reported and gives the empty text.

#include "foundation/DateTime.h"

#include <string>
#include <string_view>

namespace KorvaneHelper {

class DateTimeHelper {
public:
    DateTimeHelper() = delete;

    // The date of `s`, or false and the zero date when `s` is no date.
    static bool tryParse(std::string_view s, DateTime& result);
    // The date of `s`; a text that is no date is reported as an error and gives the zero date.
    static DateTime parse(std::string_view s);
    // As parse, except that a missing (empty) text gives the zero date without a report.
    static DateTime toDateTime(std::string_view value);

    // The invariant general form: "MM/dd/yyyy HH:mm:ss".
    static std::string toString(const DateTime& dt);
    // The date in the given format (see above); English month and day names.
    static std::string toString(const DateTime& dt, std::string_view format);
};

}  // namespace KorvaneHelper

// The number and date text conversions with a picture. The input is
// <settings byte><8 bytes of a double><picture>"\n"<text>: the picture is the
// format of FormatFloat/FormatDateTime and the short date or time format the
// text is read with. What reads as a number, date or time must be a sound one.

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 9)
        return 0;
    const uint8_t choice = data[0];
    double value = 0;
    std::memcpy(&value, data + 1, sizeof value);
    const QString rest = QString::fromUtf8(reinterpret_cast<const char *>(data + 9), qsizetype(size - 9));
    const qsizetype cut = rest.indexOf(QLatin1Char('\n'));
    const QString picture = cut < 0 ? rest : rest.left(cut);
    const QString text = cut < 0 ? QString() : rest.mid(cut + 1);

    TFormatSettings settings = choice & 1 ? TFormatSettings::Hungarian() : TFormatSettings::Invariant();
    if (choice & 2)
        settings.DecimalSeparator = QLatin1Char(',');
    if (choice & 4)
        settings.ThousandSeparator = QChar();
    if (choice & 8)
        settings.DateSeparator = QLatin1Char('/');
    if (choice & 16)
        settings.TimeSeparator = QLatin1Char('.');
    settings.TwoDigitYearCenturyWindow = (choice >> 5) * 20;

    try {
        FormatFloat(picture, value, settings);
        FloatToStr(value, settings);
        FloatToStrF(value, ffNumber, 15, choice % 20, settings);
        FloatToStrF(value, ffExponent, choice % 20, 2, settings);
        FormatDateTime(picture, value, settings);
    } catch (const Exception &) {
        // A value no calendar date stands for is refused with an error.
    }

    double number = 0;
    if (TryStrToFloat(text, number, settings)) {
        Require(std::isfinite(number));
        FormatFloat(picture, number, settings);
        FloatToStrF(number, ffCurrency, 15, 2, settings);
    }

    // The text read with the picture as the date and time formats; what reads as a
    // date or a time is one, and its standard text reads back as the same.
    TFormatSettings datePicture = settings;
    datePicture.ShortDateFormat = picture;
    datePicture.LongTimeFormat = picture;
    datePicture.ShortTimeFormat = picture;
    const TFormatSettings standard = settings;
    TDateTime date = 0;
    if (TryStrToDate(text, date, datePicture)) {
        Require(date == std::trunc(date) && YearOf(date) >= 1 && YearOf(date) <= 9999);
        FormatDateTime(picture, date, datePicture);
        const QString dateText = FormatDateTime(QStringLiteral("yyyy/mm/dd"), date, standard);
        TFormatSettings ymd = standard;
        ymd.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
        TDateTime again = 0;
        Require(TryStrToDate(dateText, again, ymd) && again == date);
    }
    TDateTime time = 0;
    if (TryStrToTime(text, time, datePicture)) {
        Require(time >= 0 && time < 1);
        FormatDateTime(picture, time, datePicture);
        const QString timePicture = QStringLiteral("hh:nn:ss\"%1\"zzz").arg(standard.DecimalSeparator);
        const QString timeText = FormatDateTime(timePicture, time, standard);
        TDateTime again = 0;
        Require(TryStrToTime(timeText, again, standard) && FormatDateTime(timePicture, again, standard) == timeText);
    }
    TDateTime both = 0;
    if (TryStrToDateTime(text, both, datePicture))
        DateTimeToStr(both, datePicture);
    return 0;
}

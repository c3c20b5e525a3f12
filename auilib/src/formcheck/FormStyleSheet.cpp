#include "FormStyleSheet.h"

#include <algorithm>
#include <cmath>

namespace AUILib {

namespace {

// Qt's sheets count a point as a pixel, an em as the font's line height and
// an ex as its x-height; the widest reading is taken: a point at 96 dots an
// inch, an em at the line height of the largest font a form may give.
constexpr double kPixelsPerPoint = 96.0 / 72.0;
constexpr double kPixelsPerEm = 128;

// What a sheet's font size may be, in points: the largest a form's font
// may have.
constexpr double kMaxSheetFontPoints = 72;

// The properties the library's own sheets and forms set.
bool KnownProperty(const QString& name)
{
    static const char* const kProperties[] = {
        "color",        "background-color", "border",       "border-width",       "border-style",
        "border-color", "border-radius",    "outline",      "text-align",         "font-weight",
        "min-width",    "min-height",       "margin",       "margin-top",         "selection-color",
        "selection-background-color",       "height",
        // A colour by its shorthand, and a font by its parts: Qt sizes a
        // sheet's font in points or pixels only.
        "background",   "font",             "font-size",    "font-family",        "font-style",
    };
    for (const char* known : kProperties) {
        if (name == QLatin1String(known))
            return true;
    }
    return false;
}

bool Letter(QChar c) { return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')); }
bool Digit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool Blank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\f');
}
bool HexDigit(QChar c)
{
    return Digit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// A reader of one sheet: each step takes what it names or fails, and the
// first failure says why.
class SheetReader {
public:
    explicit SheetReader(const QString& sheet) : text_(sheet) {}

    QString Refused()
    {
        if (!Characters())
            return why_;
        Blanks();
        const bool rules = text_.contains(QLatin1Char('{'));
        if (rules) {
            while (at_ < text_.size()) {
                if (!Selectors() || !Take(QLatin1Char('{')) || !Declarations() || !Take(QLatin1Char('}')))
                    return why_;
                Blanks();
            }
        } else if (!Declarations() || at_ < text_.size()) {
            Unexpected();
            return why_;
        }
        return QString();
    }

    // The simple selectors and the declarations read (FormStyleSheet.h);
    // of a sheet outside the subset, those read up to where it leaves it.
    long long Work()
    {
        Refused();
        const bool rules = text_.contains(QLatin1Char('{'));
        return (rules ? selectors_ : (declarations_ > 0 ? 1 : 0)) + declarations_;
    }

    // The largest font size the sheet sets, in points, or 0.
    double FontPoints()
    {
        Refused();
        return fontPoints_;
    }

private:
    // What is refused wherever it stands, named for the log.
    bool Characters()
    {
        static const struct {
            const char* text;
            const char* why;
        } kRefused[] = {
            {"qproperty-", "a style sheet that sets a property"},
            {"url", "a style sheet with url()"},
            {"@", "a style sheet with an @ rule"},
            {"/*", "a style sheet with a comment"},
            {"<!--", "a style sheet with \"<!--\""},
            {"-->", "a style sheet with \"-->\""},
            {"\\", "a style sheet with a backslash"},
        };
        for (const auto& refused : kRefused) {
            if (text_.contains(QLatin1String(refused.text), Qt::CaseInsensitive))
                return Fail(QLatin1String(refused.why));
        }
        return true;
    }

    QString Rest() const { return text_.mid(at_, 20); }
    bool AtEnd() const { return at_ >= text_.size(); }
    QChar Here() const { return AtEnd() ? QChar() : text_.at(at_); }

    bool Fail(const QString& why)
    {
        if (why_.isEmpty())
            why_ = why;
        return false;
    }
    bool Unexpected() { return Fail(QStringLiteral("a style sheet with \"%1\"").arg(AtEnd() ? QStringLiteral("an end too early") : Rest())); }

    void Blanks()
    {
        while (!AtEnd() && Blank(Here()))
            ++at_;
    }

    bool Take(QChar c)
    {
        Blanks();
        if (Here() != c)
            return Unexpected();
        ++at_;
        Blanks();
        return true;
    }

    // A class or object name: letters, digits and underscores, as in C++.
    QString Name()
    {
        const int from = at_;
        if (!AtEnd() && (Letter(Here()) || Here() == QLatin1Char('_'))) {
            while (!AtEnd() && (Letter(Here()) || Digit(Here()) || Here() == QLatin1Char('_')))
                ++at_;
        }
        return text_.mid(from, at_ - from);
    }

    // A keyword: letters, single hyphens between them ("drop-down",
    // "selection-color").
    QString Keyword()
    {
        const int from = at_;
        while (!AtEnd() && Letter(Here())) {
            while (!AtEnd() && Letter(Here()))
                ++at_;
            if (Here() == QLatin1Char('-') && at_ + 1 < text_.size() && Letter(text_.at(at_ + 1)))
                ++at_;
        }
        return text_.mid(from, at_ - from);
    }

    bool Simple()
    {
        ++selectors_;
        bool any = false;
        if (Here() == QLatin1Char('*')) {
            ++at_;
            any = true;
        } else if (!Name().isEmpty()) {
            any = true;
        }
        for (;;) {
            const QChar c = Here();
            if (c == QLatin1Char('#') || c == QLatin1Char('.')) {
                ++at_;
                if (Name().isEmpty())
                    return Unexpected();
            } else if (c == QLatin1Char(':')) {
                ++at_;
                if (Here() == QLatin1Char(':'))
                    ++at_;
                else if (Here() == QLatin1Char('!'))
                    ++at_;
                if (Keyword().isEmpty())
                    return Unexpected();
            } else {
                return any || Unexpected();
            }
            any = true;
        }
    }

    bool Selectors()
    {
        for (;;) {
            if (!Simple())
                return false;
            const int before = at_;
            Blanks();
            const QChar c = Here();
            if (c == QLatin1Char('{'))
                return true;
            if (c == QLatin1Char(',') || c == QLatin1Char('>')) {
                ++at_;
                Blanks();
            } else if (at_ == before) {
                return Unexpected();
            }
        }
    }

    bool Number()
    {
        const int from = at_;
        if (Here() == QLatin1Char('-'))
            ++at_;
        const int digits = at_;
        while (Digit(Here()))
            ++at_;
        if (at_ == digits)
            return false;
        if (Here() == QLatin1Char('.')) {
            ++at_;
            const int fraction = at_;
            while (Digit(Here()))
                ++at_;
            if (at_ == fraction)
                return false;
        }
        const int unitFrom = at_;
        if (Here() == QLatin1Char('%'))
            ++at_;
        else
            Keyword();   // the unit
        return Bounded(text_.mid(from, unitFrom - from).toDouble(), text_.mid(unitFrom, at_ - unitFrom));
    }

    // A number within the sheet lengths' bound in its unit, in pixels.
    bool Bounded(double number, const QString& unit)
    {
        static const struct {
            const char* unit;
            double pixels;
        } kUnits[] = {{"", 1}, {"px", 1}, {"%", 1}, {"pt", kPixelsPerPoint}, {"em", kPixelsPerEm}, {"ex", kPixelsPerEm}};
        for (const auto& known : kUnits) {
            if (unit.compare(QLatin1String(known.unit), Qt::CaseInsensitive) != 0)
                continue;
            if (std::fabs(number) * known.pixels > kMaxStyleSheetLength)
                return Fail(QStringLiteral("a style sheet length of %1%2, over %3 pixels")
                                .arg(QString::number(number), unit)
                                .arg(kMaxStyleSheetLength));
            return BoundedForProperty(std::fabs(number) * known.pixels, unit);
        }
        return Fail(QStringLiteral("a style sheet length in \"%1\"").arg(unit));
    }

    // A font family's name in quotes, as a font's declarations give it:
    // letters, digits, blanks, hyphens and underscores.
    bool Quoted()
    {
        const QChar quote = Here();
        if (property_ != QLatin1String("font") && property_ != QLatin1String("font-family"))
            return Fail(QStringLiteral("a style sheet with a quoted string"));
        ++at_;
        while (!AtEnd() && Here() != quote) {
            const QChar c = Here();
            if (!Letter(c) && !Digit(c) && c != QLatin1Char(' ') && c != QLatin1Char('-') && c != QLatin1Char('_'))
                return Fail(QStringLiteral("a style sheet with a quoted string"));
            ++at_;
        }
        if (AtEnd())
            return Unexpected();
        ++at_;
        return true;
    }

    // A border's or an outline's width and radius: Qt paints a wide,
    // rounded or dotted border piece by piece, at a cost that grows with
    // its width and radius (1024 pixel dotted borders took minutes). Real
    // forms give one pixel and no radius. A font size in points or pixels
    // (Qt's sheets read no other unit for it) up to the largest a form's
    // font may have, and it counts as the text's size in the form's budget.
    bool BoundedForProperty(double pixels, const QString& unit)
    {
        if (colourParts_)
            return true;
        if (property_.startsWith(QLatin1String("border")) || property_.startsWith(QLatin1String("outline"))) {
            if (pixels <= kMaxStyleSheetBorder)
                return true;
            return Fail(QStringLiteral("a style sheet %1 of %2 pixels, over %3")
                            .arg(property_)
                            .arg(pixels)
                            .arg(kMaxStyleSheetBorder));
        }
        if (!property_.startsWith(QLatin1String("font")))
            return true;
        double points = 0;
        if (unit.compare(QLatin1String("pt"), Qt::CaseInsensitive) == 0)
            points = pixels / kPixelsPerPoint;
        else if (unit.compare(QLatin1String("px"), Qt::CaseInsensitive) == 0)
            points = pixels * 0.75;
        if (points > kMaxSheetFontPoints)
            return Fail(QStringLiteral("a style sheet font of %1 points, over %2").arg(points).arg(kMaxSheetFontPoints));
        fontPoints_ = std::max(fontPoints_, points);
        return true;
    }

    bool Term()
    {
        const QChar c = Here();
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            return Quoted();
        if (c == QLatin1Char('#')) {
            ++at_;
            const int from = at_;
            while (HexDigit(Here()))
                ++at_;
            const int digits = at_ - from;
            return (digits == 3 || digits == 6 || digits == 8) || Unexpected();
        }
        if (Digit(c) || c == QLatin1Char('-'))
            return Number() || Unexpected();
        const QString word = Keyword();
        if (word.isEmpty())
            return Unexpected();
        if (Here() != QLatin1Char('('))
            return true;
        // A colour given by its parts: numbers only.
        if (word.compare(QLatin1String("rgb"), Qt::CaseInsensitive) != 0 &&
            word.compare(QLatin1String("rgba"), Qt::CaseInsensitive) != 0)
            return Fail(QStringLiteral("a style sheet with %1()").arg(word));
        ++at_;
        for (;;) {
            Blanks();
            colourParts_ = true;
            const bool number = Number();
            colourParts_ = false;
            if (!number)
                return Unexpected();
            Blanks();
            if (Here() == QLatin1Char(')')) {
                ++at_;
                return true;
            }
            if (Here() != QLatin1Char(','))
                return Unexpected();
            ++at_;
        }
    }

    bool Value()
    {
        if (!Term())
            return false;
        for (;;) {
            const int before = at_;
            Blanks();
            const QChar c = Here();
            if (AtEnd() || c == QLatin1Char(';') || c == QLatin1Char('}'))
                return true;
            if (c == QLatin1Char(',')) {
                ++at_;
                Blanks();
            } else if (at_ == before) {
                return Unexpected();
            }
            if (!Term())
                return false;
        }
    }

    bool Declarations()
    {
        for (;;) {
            Blanks();
            if (AtEnd() || Here() == QLatin1Char('}'))
                return true;
            const QString name = Keyword();
            if (name.isEmpty())
                return Unexpected();
            if (!KnownProperty(name))
                return Fail(QStringLiteral("a style sheet setting \"%1\"").arg(name));
            property_ = name.toLower();
            if (!Take(QLatin1Char(':')) || !Value())
                return false;
            ++declarations_;
            Blanks();
            if (Here() == QLatin1Char(';'))
                ++at_;
            else if (!AtEnd() && Here() != QLatin1Char('}'))
                return Unexpected();
        }
    }

    const QString& text_;
    int at_ = 0;
    QString why_;
    long long selectors_ = 0;
    long long declarations_ = 0;
    QString property_;            // of the declaration being read
    bool colourParts_ = false;    // reading the numbers of rgb() or rgba()
    double fontPoints_ = 0;
};

} // namespace

QString FormStyleSheetRefused(const QString& sheet)
{
    return SheetReader(sheet).Refused();
}

long long StyleSheetWork(const QString& sheet)
{
    return SheetReader(sheet).Work();
}

double StyleSheetFontPoints(const QString& sheet)
{
    return SheetReader(sheet).FontPoints();
}

} // namespace AUILib

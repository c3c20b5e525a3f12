#include "LogText.h"

namespace LogText {

namespace {

bool escaped(ushort c)
{
    return c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || c == 0x2028 || c == 0x2029
        || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

// Escapes and cuts in one pass, so that a huge text costs no more than the
// part of it that is shown.
QString write(const QString& text, int most, bool escapeBackslash)
{
    QString out;
    out.reserve(qMin(text.size(), most) + 16);
    int shown = 0;
    for (; shown < text.size() && out.size() < most; ++shown) {
        const ushort c = text.at(shown).unicode();
        if (c == '\\' && escapeBackslash) {
            out += QLatin1String("\\\\");
        } else if (escaped(c)) {
            out += c < 0x100 ? QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'))
                             : QStringLiteral("\\u{%1}").arg(c, 4, 16, QLatin1Char('0'));
        } else {
            out += text.at(shown);
        }
    }
    if (shown < text.size() && text.at(shown - 1).isHighSurrogate()) {
        out.chop(1);   // not half a character
        --shown;
    }
    if (shown < text.size())
        out += QStringLiteral("... (%1 more characters)").arg(text.size() - shown);
    return out;
}

} // namespace

QString peer(const QString& text)
{
    return write(text, kPeerMost, true);
}

QString peer(const QByteArray& bytes)
{
    return peer(QString::fromLatin1(bytes));
}

QString oneLine(const QString& message)
{
    return write(message, kLineMost, false);
}

} // namespace LogText

/*
 * Edits a 64-bit integer kept in value_, which always lies within minimum_..maximum_, shown with a
 * prefix and suffix, or with the special value text at the minimum. validate checks each edit and
 * records typedValue_. CommitText turns the text into a value on Return, on focus out, or before a
 * step. SetValue clamps, rewrites the text and emits valueChanged only on a change. stepBy
 * saturates, then clamps or wraps, and reports the step through arrowValueChanged; a key or press
 * at a limit reports an amount of 0. After each call that may emit, a QPointer check returns if a
 * slot deleted the widget.
 */
#include "SpinEditQt.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <limits>

namespace AUILib {

namespace {

constexpr long long kMax = std::numeric_limits<long long>::max();
constexpr long long kMin = std::numeric_limits<long long>::min();

// Stepping near the 64-bit limits must stop at a limit, never wrap around
// into the other sign.
long long SaturatingMultiply(long long a, long long b)
{
    long long result = 0;
    // The builtin returns true on overflow. Then equal signs mean a positive product, so the
    // result saturates to kMax; for example -2 times kMax gives kMin.
    if (!__builtin_mul_overflow(a, b, &result))
        return result;
    return (a < 0) == (b < 0) ? kMax : kMin;
}

long long SaturatingAdd(long long a, long long b)
{
    long long result = 0;
    if (!__builtin_add_overflow(a, b, &result))
        return result;
    // An add overflows only when b has a's sign, so a positive b went past kMax: kMax - 1 plus 5
    // gives kMax.
    return b > 0 ? kMax : kMin;
}

} // namespace

// Puts the clamped text of 0 into the line edit at once.
SpinEditQt::SpinEditQt() : QAbstractSpinBox(nullptr) { SetValue(0); }

SpinEditQt::~SpinEditQt() = default;

void SpinEditQt::SetRange(long long a, long long b)
{
    // Either order works: SetRange(10, -5) gives the range -5..10. SetValue then re-clamps the
    // current value, which emits valueChanged if the value moves.
    minimum_ = std::min(a, b);
    maximum_ = std::max(a, b);
    updateGeometry();
    SetValue(value_);
}

void SpinEditQt::SetSuffix(const QString& suffix)
{
    suffix_ = suffix;
    // The size hints measure the prefix and suffix, and SetValue rewrites the text with the new
    // ones.
    updateGeometry();
    SetValue(value_);
}

void SpinEditQt::SetPrefix(const QString& prefix)
{
    prefix_ = prefix;
    updateGeometry();
    SetValue(value_);
}

void SpinEditQt::SetSpecialValueText(const QString& text)
{
    setSpecialValueText(text);
    updateGeometry();
    SetValue(value_);
}

QSize SpinEditQt::SizeFor(const QString& fixed, int editHeight) const
{
    const QFontMetrics metrics(fontMetrics());
    int width = 0;
    for (const long long limit : {minimum_, maximum_})
        width = std::max(width, metrics.horizontalAdvance(QString::number(limit).left(18) + fixed));
    if (!specialValueText().isEmpty())
        width = std::max(width, metrics.horizontalAdvance(specialValueText()));
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    // Two more for the blinking cursor.
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, QSize(width + 2, editHeight), this);
}

QSize SpinEditQt::sizeHint() const
{
    ensurePolished();
    // The full hint makes room for both prefix and suffix; the minimum hint makes room only for
    // the prefix.
    return SizeFor(prefix_ + suffix_ + QLatin1Char(' '), lineEdit()->sizeHint().height());
}

QSize SpinEditQt::minimumSizeHint() const
{
    ensurePolished();
    return SizeFor(prefix_ + QLatin1Char(' '), lineEdit()->minimumSizeHint().height());
}

QString SpinEditQt::TextOf(long long value) const
{
    if (value == minimum_ && !specialValueText().isEmpty())
        return specialValueText();
    return prefix_ + QString::number(value) + suffix_;
}

void SpinEditQt::SetValue(long long expectedNewValue)
{
    // With range 0..100, SetValue(250) gives 100. The text and typedValue_ are rewritten even when
    // the value does not change, so stale typing is replaced.
    const long long value = std::max(minimum_, std::min(maximum_, expectedNewValue));
    lineEdit()->setText(TextOf(value));
    typedValue_ = value;
    if (value == value_)
        return;
    value_ = value;
    emit valueChanged(value);
}

QValidator::State SpinEditQt::validate(QString& input, int& pos) const
{
    // The exact special text stands for the minimum.
    if (!specialValueText().isEmpty() && input == specialValueText()) {
        typedValue_ = minimum_;
        return QValidator::Acceptable;
    }
    // The prefix stays: a text cut into it is no number.
    if (!prefix_.isEmpty() && input.startsWith(prefix_)) {
        // The cursor moves back by the prefix length, but not below 0.
        input.remove(0, prefix_.size());
        pos = std::max(0, pos - prefix_.size());
    }
    const QValidator::State state = ValidateNumber(input, pos);
    if (state == QValidator::Acceptable && !prefix_.isEmpty()) {
        input.prepend(prefix_);
        pos += prefix_.size();
    }
    return state;
}

QValidator::State SpinEditQt::ValidateNumber(QString& input, int& pos) const
{
    if (!suffix_.isEmpty()) {
        if (input.endsWith(suffix_)) {
            // QString::remove drops every occurrence of the suffix, not only the trailing one.
            input.remove(suffix_);
        } else {
            // The user cut into the suffix: drop what is left of it, the
            // whole suffix comes back below with the cursor before it.
            const QString cut = suffix_.left(suffix_.size() - 1);
            // The text left of a suffix cut by one character is removed. With the suffix " kg",
            // "12 k" becomes "12", and the cursor is placed before the suffix that is added back.
            if (!cut.isEmpty())
                input.remove(cut);
            pos = input.size();
        }
    }

    // An empty text, or a lone minus when the range goes below zero, is kept as a number still
    // being typed and counts as 0.
    if (input.isEmpty() || (input == QLatin1String("-") && (minimum_ < 0 || maximum_ < 0))) {
        typedValue_ = 0;
        input += suffix_;
        return QValidator::Acceptable;
    }

    bool ok = false;
    // toLongLong fails on any non-digit and on any number beyond 64 bits, so such text is Invalid.
    const long long value = input.toLongLong(&ok, 10);
    if (!ok)
        return QValidator::Invalid;

    // Out-of-range numbers are kept only while more typing could bring them into range. With range
    // 10..50 and no correction, 70 becomes 50, and with correction it is Invalid. With range
    // -100..-20, -5 is kept because "-50" may follow. Below the minimum, 5 is kept because it may
    // grow to 50, while a negative number becomes the minimum or, with correction, is Invalid.
    if (value > maximum_) {
        if (!correction_ && value >= 1) {
            input = QString::number(maximum_);
            typedValue_ = maximum_;
        } else if (value >= 0) {
            return QValidator::Invalid;
        } else {
            typedValue_ = value;  // may still grow into range
        }
    } else if (value < minimum_) {
        if (value >= 0) {
            typedValue_ = value;  // may still grow into range
        } else if (correction_) {
            return QValidator::Invalid;
        } else {
            input = QString::number(minimum_);
            typedValue_ = minimum_;
        }
    } else {
        typedValue_ = value;
    }
    input += suffix_;
    return QValidator::Acceptable;
}

void SpinEditQt::CommitText()
{
    QString text = lineEdit()->text();
    if (!specialValueText().isEmpty() && text == specialValueText()) {
        SetValue(minimum_);
        return;
    }
    if (!prefix_.isEmpty() && text.startsWith(prefix_))
        text.remove(0, prefix_.size());
    bool ok = false;
    const long long value = text.toLongLong(&ok, 10);
    if (ok) {
        SetValue(value);
        return;
    }
    if (!suffix_.isEmpty()) {
        // With the suffix " kg", "12 kg" commits 12. Text that does not end in the suffix, or has
        // no number before it, restores value_.
        const long long number = text.left(text.size() - suffix_.size()).toLongLong(&ok, 10);
        if (!text.endsWith(suffix_) || !ok)
            SetValue(value_);
        else
            SetValue(number);
        return;
    }
    // An empty text or a lone minus: what validate took it for.
    SetValue(0);
}

void SpinEditQt::SelectNumberText()
{
    const QString text = lineEdit()->text();
    if (!specialValueText().isEmpty() && text == specialValueText()) {
        lineEdit()->selectAll();
        return;
    }
    // Selects only the digits: in "$12 kg" that is 2 characters starting at 1.
    const int start = text.startsWith(prefix_) ? prefix_.size() : 0;
    lineEdit()->setSelection(start, text.size() - suffix_.size() - start);
}

// The last occurrence is used; the result is -1 when there is no suffix or it is not found.
int SpinEditQt::SuffixStart() const { return suffix_.isEmpty() ? -1 : lineEdit()->text().lastIndexOf(suffix_); }

void SpinEditQt::keyPressEvent(QKeyEvent* event)
{
    QPointer<SpinEditQt> alive(this);
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        SelectNumberText();
        CommitText();
        if (!alive)
            return;
    }
    // With wrapping the key steps on round, as a click on the arrow does, and
    // that step is what gets reported.
    if (!wrapping() && ((key == Qt::Key_Up && value_ == maximum_) || (key == Qt::Key_Down && value_ == minimum_))) {
        emit arrowValueChanged(value_, 0);
        if (!alive)
            return;
    }
    QAbstractSpinBox::keyPressEvent(event);
    if (!alive)
        return;
    const int start = SuffixStart();
    // Keeps the cursor out of the suffix: Backspace and Left that land in it go to its start, and
    // Right goes to the end.
    if (start >= 0 && lineEdit()->cursorPosition() > start) {
        if (key == Qt::Key_Backspace || key == Qt::Key_Left)
            lineEdit()->setCursorPosition(start);
        else if (key == Qt::Key_Right)
            lineEdit()->setCursorPosition(lineEdit()->text().size());
    }
}

void SpinEditQt::focusOutEvent(QFocusEvent* event)
{
    QPointer<SpinEditQt> alive(this);
    // With correction on, a typed value still out of range is dropped and value_ comes back.
    if (correction_ && (typedValue_ < minimum_ || typedValue_ > maximum_))
        SetValue(value_);
    else
        CommitText();
    if (alive)
        QAbstractSpinBox::focusOutEvent(event);
}

void SpinEditQt::stepBy(int steps)
{
    if (isReadOnly())
        return;
    QPointer<SpinEditQt> alive(this);
    // Uncommitted typing is committed first, so the step starts from it.
    if (lineEdit()->text() != TextOf(value_)) {
        CommitText();
        if (!alive)
            return;
    }
    const long long amount = SaturatingMultiply(steps, step_);
    long long next = SaturatingAdd(value_, amount);
    if (!wrapping()) {
        next = std::max(minimum_, std::min(maximum_, next));
    } else if (next > maximum_) {
        next = value_ == maximum_ ? minimum_ : maximum_;
    } else if (next < minimum_) {
        next = value_ == minimum_ ? maximum_ : minimum_;
    }
    SetValue(next);
    if (!alive)
        return;
    // The full amount is reported even when the value was clamped or wrapped.
    emit arrowValueChanged(next, amount);
    if (alive)
        SelectNumberText();
}

QAbstractSpinBox::StepEnabled SpinEditQt::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    StepEnabled enabled = StepNone;
    // Wrapping enables both directions; otherwise each direction is enabled only while value_ is
    // short of that limit.
    if (wrapping() || value_ < maximum_)
        enabled |= StepUpEnabled;
    if (wrapping() || value_ > minimum_)
        enabled |= StepDownEnabled;
    return enabled;
}

void SpinEditQt::mousePressEvent(QMouseEvent* event)
{
    QPointer<SpinEditQt> alive(this);
    QAbstractSpinBox::mousePressEvent(event);
    if (!alive)
        return;
    // A press that changed nothing since the last one stands at a limit.
    if (value_ == valueAtLastPress_) {
        QStyleOptionSpinBox option;
        initStyleOption(&option);
        const QRect up = style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, this);
        const QRect down = style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxDown, this);
        // Reports an amount of 0 only for a press on the arrow pointing toward the limit already
        // reached.
        if (up.contains(event->pos()) && value_ == maximum_)
            emit arrowValueChanged(value_, 0);
        else if (down.contains(event->pos()) && value_ == minimum_)
            emit arrowValueChanged(value_, 0);
        if (!alive)
            return;
    }
    // Recorded after every press, so the next press compares against it.
    valueAtLastPress_ = value_;
}

} // namespace AUILib

// The delegate's in-place editors: a single-line edit or a combo box control
// placed on the table over the edited cell.
#include "ItemDelegate.h"

#include "ComboBox.h"
#include "Edit.h"
#include "EmissionHold.h"
#include "ListBoxImplQt.h"
#include "WideQt.h"

#include <QLineEdit>
#include <QPalette>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTimer>

namespace AUILib {

namespace {

// Returns the Qt widget behind a control, reached through its implementation; it is null for a
// null control, a missing implementation or an implementation with no window.
QWidget* WidgetOf(const BaseGUIObject* control)
{
    const std::shared_ptr<BaseImpl> impl = control ? control->GetBaseImpl() : nullptr;
    return impl ? impl->GetWndPtr() : nullptr;
}

} // namespace

// Releasing the pointers ends the delegate's share of each editor control; copies held elsewhere
// keep that control alive.
void ItemDelegate::DeleteEditorControls()
{
    comboEditor.reset();
    editEditor.reset();
}

void ItemDelegate::CloseEditorWidgets()
{
    // Each emission may end the edit and drop both controls: read them again.
    if (QWidget* widget = WidgetOf(editEditor.get()))
        emit closeEditor(widget, QAbstractItemDelegate::NoHint);
    if (QWidget* widget = WidgetOf(comboEditor.get()))
        emit closeEditor(widget, QAbstractItemDelegate::NoHint);
}

// Runs on each editor that is made. The editor takes the cell's font and the owner's selection
// display is switched off. The edited cell is recorded both by number and as a persistent index,
// which follows the cell when rows move.
void ItemDelegate::PrepareEditor(QWidget* widget, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    widget->setFont(option.font);
    owner->ApplySelectionDisplay(false);
    owner->editRow = index.row();
    owner->editColumn = index.column();
    owner->editCell = QPersistentModelIndex(index);
}

QWidget* ItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    // Nothing is edited without an owner, a valid index with a model, and a parent.
    if (!owner || !index.isValid() || !index.model() || !parent)
        return nullptr;
    const int row = index.row();
    const int column = index.column();
    textBeforeEdit.clear();
    // This is the cell's text at the start of the edit; CloseEditors clears it.
    textBeforeEdit = ToWide(index.model()->data(index, Qt::EditRole).toString());

    const auto columnMode = owner->columnEditModes.find(column);
    const bool hasColumnMode = columnMode != owner->columnEditModes.end();
    if (hasColumnMode && columnMode->second == ListBox::EditNone)
        return nullptr;

    ListBoxQt* table = owner->GetWidget();
    // A cell that is not a list-box item leaves the mode at EditText; a list-box cell without the
    // editable flag counts as EditNone, whatever its own mode says.
    int itemMode = ListBox::EditText;
    if (table && row < table->rowCount() && column <= owner->columnCount) {
        const auto* cell = dynamic_cast<const CustomQTableWidgetItem*>(table->item(row, column));
        if (cell)
            itemMode = (cell->flags() & Qt::ItemIsEditable) ? cell->GetEditMode() : ListBox::EditNone;
    }
    // Columns past the first only get editors in EditableAllColumns mode.
    if (column != 0 && owner->editItems != ListBox::EditableAllColumns)
        return nullptr;

    // The editor lives on the table itself, not on its viewport.
    QWidget* host = parent->parentWidget() ? parent->parentWidget() : parent;
    ListBox* control = owner->Owner();
    const EmissionHold hold(control ? control->GetBaseImpl() : nullptr);

    // A combo is made when either the cell or the column asks for one; if its window cannot be
    // made, the code falls through to the text-editor rules.
    if (itemMode == ListBox::EditCombo || (hasColumnMode && columnMode->second == ListBox::EditCombo)) {
        comboEditor = std::make_shared<ComboBox>();
        QWidget* widget = comboEditor->Create(host) ? WidgetOf(comboEditor.get()) : nullptr;
        if (widget) {
            PrepareEditor(widget, option, index);
            // This copy keeps the combo alive through the handlers, even if they reset
            // comboEditor.
            const std::shared_ptr<ComboBox> editor = comboEditor;
            if (control)
                owner->NotifyRow(row, column,
                                 [column, editor](ListBox& list, ListBoxImpl&, const ListBoxImpl::SubjectRow& at) {
                                     at.Emit(list.OnCellEditorCreated, column, editor.get());
                                 });
            return WidgetOf(editor.get());
        }
        comboEditor.reset();
    }
    // A text editor is refused only when the cell's mode is not EditText and the column has a mode
    // other than EditText. For example, a cell in EditCombo whose column is also EditCombo, where
    // the combo failed, gets no editor.
    if (!(itemMode == ListBox::EditText || !hasColumnMode || columnMode->second == ListBox::EditText))
        return nullptr;
    if (!owner)
        return nullptr;
    editEditor = std::make_shared<Edit>();
    QWidget* widget = editEditor->Create(host) ? WidgetOf(editEditor.get()) : nullptr;
    if (!widget) {
        editEditor.reset();
        return nullptr;
    }
    PrepareEditor(widget, option, index);
    const ListBox::Editable editable = owner->editItems;
    if (editable != ListBox::EditableOff)
        widget->setAttribute(Qt::WA_MacShowFocusRect, false);
    if (editable == ListBox::EditableFrameless) {
        editEditor->SetFrameMode(false);
    } else if (editable == ListBox::EditableBorder || editable == ListBox::EditableAllColumns) {
        // The border takes the palette's highlight colour, written as hexadecimal digits after the
        // '#'.
        const QColor highlight = QPalette().color(QPalette::Highlight);
        widget->setStyleSheet(widget->styleSheet() +
                              QStringLiteral("border: 1px solid #%1;").arg(QString::number(highlight.rgb(), 16)));
    }
    const std::shared_ptr<Edit> editor = editEditor;
    // A handler may delete the table, and this delegate with it.
    const QPointer<const ItemDelegate> alive(this);
    // OnEditorCreated is skipped in EditableAllColumns mode. OnCellEditorCreated is sent in every
    // mode, but only while both the delegate and its owner are still there.
    if (control && editable != ListBox::EditableAllColumns)
        owner->NotifyRow(row, column, [editor](ListBox& list, ListBoxImpl&, const ListBoxImpl::SubjectRow& at) {
            at.Emit(list.OnEditorCreated, editor.get());
        });
    if (control && alive && owner) {
        owner->NotifyRow(row, column,
                         [column, editor](ListBox& list, ListBoxImpl&, const ListBoxImpl::SubjectRow& at) {
                             at.Emit(list.OnCellEditorCreated, column, editor.get());
                         });
    }
    // Returns null when a handler deleted this delegate.
    return alive ? WidgetOf(editor.get()) : nullptr;
}

void ItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // Only the text editor is filled here; a combo editor is left as it was created.
    if (!index.isValid() || !index.model() || !editEditor)
        return;
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return;
    line->setText(index.model()->data(index, Qt::EditRole).toString());
    // Frameless editing shows the text without a selection. The deselect is queued, so it runs on
    // a later turn of the event loop, after this call and its caller have finished.
    if (owner && owner->editItems == ListBox::EditableFrameless) {
        // The editor is the timer's context: it may close before the timer
        // fires, and then nothing runs.
        QTimer::singleShot(0, line, [line] { line->deselect(); });
    }
}

} // namespace AUILib

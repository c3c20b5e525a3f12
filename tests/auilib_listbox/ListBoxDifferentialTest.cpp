// The differential run of the list box: one random sequence of public
// operations played on two lists in two like windows, one left to batch the
// rows it adds, one made to put them in its table after every operation (a
// read that flushes). Both record every signal with its arguments, what
// their handlers read and did, and what each operation returned; at
// checkpoints and at the end their texts, item data, checks, selection and
// row heights are compared too.
//
// Handlers and sort functions are chosen per sequence: they may read the
// list, add rows, delete the changed row, change the list's order or rows
// in other ways (clear it, resort it, set texts, pin rows, change sort
// functions), drop the control or delete its window (clicks, double clicks
// and keys are sent event by event, nothing to a widget that went). A handler
// decides by the sequence's seed and the number of its calls before, so both
// lists make the same choices as long as they report the same things. A
// sort function is called a different number of times by the two (the
// batched list places rows among the waiting ones), so it only reads, or
// drops the control on its first call in a step, after which both controls
// are dropped and only a clean run is asked for.
//
// Beside the seeds, fixed sequences (ScriptedCases) are played the same
// way, each with what some of its steps must say, and drawn sequences that
// once ended the process or made the lists differ, cut down
// (FoundSequences).
//
// These run under ctest, with the first 40 seeds. More seeds by hand:
//   LISTBOX_DIFF_SEEDS=first:count  the seeds to run (SeedsFromEnvironment)
//   LISTBOX_DIFF_OPS=n              operations per sequence (default 60)
//   LISTBOX_DIFF_TRACE=1            print each operation, signal and handler
//                                   action as it happens (for a crash)
//   LISTBOX_DIFF_KEEP=i,j,...       play only these operations of the seed
//                                   (to cut down a sequence that crashes)
//   LISTBOX_DIFF_APART=1            each seed in a child process: a seed that
//                                   crashes is reported and the run goes on
//   LISTBOX_DIFF_NO_REDUCE=1        report a divergence without cutting the
//                                   sequence down
#include "ControlGoneKit.h"
#include "ListBoxTestKit.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <list>
#include <map>
#include <set>
#include <sstream>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using AUILib::any;
using AUILib::ListBox;

std::uint64_t Mix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint32_t Next() { return static_cast<std::uint32_t>(Mix(state_++) >> 16); }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint64_t state_;
};

// Ties, case, numbers as text, empty cells, lines of more than one line and
// text another font draws: what orders, finds and measures differently.
const wchar_t* const kTexts[] = {L"a",  L"b",  L"B", L"c",          L"ab",        L"",
                                 L"10", L"9",  L"z", L"two\nlines", L"x\ny\nz",   L"\u65e5\u672c",
                                 L"a b", L"Ab"};
constexpr int kTextCount = static_cast<int>(sizeof(kTexts) / sizeof(kTexts[0]));

enum Kind : int {
    kAddItem,
    kAddItemEx,
    kAddRow,
    kInsertItem,
    kInsertItemEx,
    kInsertRow,
    kSetItemText,
    kSetItemTextColumn,
    kSetItemTextEx,
    kSetItemData,
    kSetItemDataEx,
    kRemoveItemData,
    kSetCheck,
    kDeleteItem,
    kDeleteItems,
    kDeleteSelItems,
    kClear,
    kSetSel,
    kClearSel,
    kSortingEnable,
    kSortColumnMode,
    kSortColumnToggle,
    kSetColumnSortFunc,
    kDisableSortingForRow,
    kGetItemIndex,
    kFindString,
    kReads,
    kProcessEvents,
    kWidgetRead,
    kWidgetSort,
    kClickRow,
    kClickCheck,
    kRowButton,
    kSetSingleSelection,
    kSetCheckMode,
    kResizeColumnToContent,
    kClickHeader,
    kCheckpoint,
    kArmSortDrop,
    kArmInsert,
    kKindCount,
    // A user's keys and in-place edits: drawn apart from the others (see
    // MakeSetup), so that the sequences drawn before they came stay as
    // they were.
    kUserKeys = kKindCount,
    kUserEdit,
};

// How often each operation is drawn: adds most, so that rows wait in
// numbers between the reads.
const int kWeights[kKindCount] = {
    16, 8, 6, 3, 2, 2,  // adds and inserts
    3,  2, 2, 2, 2, 1,  // texts and data
    2,  2, 1, 1, 1,     // checks, deletes, clear
    2,  1, 2, 2, 2, 2,  // selection and sorting
    2,  2, 1, 2,        // pinned rows and reads
    2,  1, 1,           // events, the widget
    1,  1, 3, 1, 1, 1,  // user clicks, row button, modes
    1,                  // a click on the header
    2,  1,              // checkpoint, a sort function that drops
    2,                  // a change handler that inserts
};

struct Op {
    int kind = 0;
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::uint32_t c = 0;
    std::uint32_t d = 0;
};

// What the handlers of one signal do, in thousandths of their calls.
struct HandlerMix {
    int drop = 0;
    int remove = 0;
    int add = 0;
    int read = 0;
    // Clears, resorts, sets a text, pins a row or sets a sort function.
    int reshape = 0;
    // A drop deletes the control's window instead of the control.
    bool dropsWindow = false;
};

struct Side;

struct Setup {
    std::uint64_t seed = 0;
    int columns = 1;
    int checkMode = 0;
    bool single = true;
    bool sorted = false;
    bool sortReads = false;
    bool sortDrops = false;
    HandlerMix changed;
    HandlerMix selection;
    // Keys and in-place edits among the operations, and the list's edit
    // mode (ListBox::Editable).
    bool userKeys = false;
    int editable = 0;
    std::vector<Op> ops;
    // A fixed sequence instead of the drawn operations: each step calls the
    // list and says what it called and what came back; the states are
    // compared after every step.
    std::vector<std::function<std::string(Side&)>> script;
};

HandlerMix DrawMix(Random& random, bool drops)
{
    HandlerMix mix;
    if (random.Below(3) == 0)
        return mix;  // a quiet handler: it only records
    mix.drop = drops ? 15 + random.Below(30) : 0;
    mix.remove = random.Below(3) == 0 ? 0 : random.Below(150);
    mix.add = random.Below(3) == 0 ? 0 : random.Below(150);
    mix.read = random.Below(500);
    mix.reshape = random.Below(3) == 0 ? 0 : random.Below(200);
    mix.dropsWindow = random.Below(2) == 0;
    return mix;
}

Setup MakeSetup(std::uint64_t seed, int opCount, bool userKeys = true)
{
    Random random(Mix(seed * 7919 + 17));
    Setup setup;
    setup.seed = seed;
    setup.columns = 1 + random.Below(3);
    setup.checkMode = random.Below(3);
    setup.single = random.Below(2) == 0;
    setup.sorted = random.Below(3) != 0;
    setup.sortReads = random.Below(2) == 0;
    setup.sortDrops = random.Below(5) == 0;
    const bool drops = random.Below(6) == 0;
    setup.changed = DrawMix(random, drops);
    setup.selection = DrawMix(random, drops);
    int total = 0;
    for (int weight : kWeights)
        total += weight;
    for (int i = 0; i < opCount; ++i) {
        int roll = random.Below(total);
        Op op;
        while (roll >= kWeights[op.kind])
            roll -= kWeights[op.kind++];
        if (op.kind == kArmSortDrop && !setup.sortDrops)
            op.kind = kAddItem;
        op.a = random.Next();
        op.b = random.Next();
        op.c = random.Next();
        op.d = random.Next();
        setup.ops.push_back(op);
    }
    if (userKeys) {
        // From a stream of their own: the other operations, and the
        // handlers, are drawn as without them.
        Random keys(Mix(seed * 104729 + 3));
        setup.userKeys = true;
        setup.editable = keys.Below(4);
        for (Op& op : setup.ops) {
            const int roll = keys.Below(100);
            if (roll < 8)
                op.kind = kUserKeys;
            else if (roll < 13)
                op.kind = kUserEdit;
        }
    }
    return setup;
}

std::string MixText(const HandlerMix& mix)
{
    std::ostringstream out;
    out << (mix.dropsWindow ? "drop the window " : "drop ") << mix.drop << " delete " << mix.remove << " add "
        << mix.add << " reshape " << mix.reshape << " read " << mix.read << " (per mille)";
    return out.str();
}

std::string Describe(const Setup& setup)
{
    std::ostringstream out;
    out << "seed " << setup.seed << ": " << setup.columns << " column(s), check mode " << setup.checkMode
        << (setup.single ? ", single" : ", extended") << " selection" << (setup.sorted ? ", sorted by column 0" : "")
        << (setup.sortReads ? ", sort functions read the list" : "")
        << (setup.userKeys ? ", keys and edits, edit mode " + std::to_string(setup.editable) : std::string())
        << "\n  OnItemChanged handler: "
        << MixText(setup.changed) << "\n  selection handlers: " << MixText(setup.selection);
    return out.str();
}

std::string Quote(const std::wstring& text)
{
    std::string out = "\"";
    for (wchar_t c : text) {
        if (c == L'\n')
            out += "\\n";
        else if (c < 0x80)
            out += static_cast<char>(c);
        else
            out += "\\u" + std::to_string(static_cast<unsigned>(c));
    }
    return out + "\"";
}

std::string AnyText(const any& value)
{
    if (!value.has_value())
        return "-";
    if (const int* number = AUILib::any_cast<int>(&value))
        return std::to_string(*number);
    return "?";
}

template <typename T>
std::string ListText(const std::list<T>& values)
{
    std::ostringstream out;
    out << "[";
    bool first = true;
    for (const T& value : values) {
        out << (first ? "" : ",");
        if constexpr (std::is_same_v<T, std::wstring>)
            out << Quote(value);
        else
            out << value;
        first = false;
    }
    return out.str() + "]";
}

// ---- Each list's own checks: the rows reports name, and pins -------------
// Both lists run the same code when a report has several handlers and when a
// row is pinned, so a fault there makes no difference between them: each
// list is checked on its own, and a broken rule fails the run as a
// divergence does.
//   Several handlers on one report: a recorder, connected before the
//   handler that reacts, takes the subject of each report (the row it is
//   told, followed as Qt's indexes follow rows); a checker connected after
//   it must be told the row that subject has then, and must not be called
//   once it went. A checker left uncalled while its subject is still there
//   is a fault too (found at the next report and at the end of each step).
//   Pins: a pin during which no report came leaves the same rows selected
//   and the same row current.
//   Each report's row holds its subject: the row OnItemChanged names, read
//   when its first handler runs, is a row whose cell the table said changed
//   (before Qt resorted it), one that came into the table or one pinned;
//   the row OnRowSelectionChanged names is one whose selection changed
//   since the last report that named it. The rows are followed by Qt's
//   indexes from the moment they are seen, never by a number; what
//   happened in this step or the one before counts (a report may wait for
//   the event loop).
class OwnChecks {
public:
    explicit OwnChecks(std::function<ListBox*()> list) : list_(std::move(list)) {}

    std::string faults;

    void RecordSubjects(ListBox& list)
    {
        WatchTable();
        for (const auto& watched : Watched(list)) {
            const char* name = watched.first;
            watched.second->Connect([this, name](int row) {
                Subject& subject = subjects_[name];
                Overdue(name, subject);
                QTableWidget* table = Table();
                subject.at = table ? QPersistentModelIndex(table->model()->index(row, 0)) : QPersistentModelIndex();
                subject.due = true;
                if (!subject.at.isValid()) {
                    Fault(std::string(name) + " told row " + std::to_string(row) + ", which the table does not hold");
                    return;
                }
                const std::string told = std::string(name) + " told row " + std::to_string(row) + ", holding " +
                                         TextAt(row) + ", ";
                if (told.rfind("OnItemChanged", 0) == 0) {
                    LookAtPins();
                    if (!changed_.Holds(row))
                        Fault(told + "which no change, add or pin touched");
                }
                if (told.rfind("OnRowSelectionChanged", 0) == 0) {
                    LookAtSelection();
                    if (!selection_.Take(row))
                        Fault(told + "whose selection did not change since it was last told");
                }
            });
        }
    }

    void CheckSubjects(ListBox& list)
    {
        for (const auto& watched : Watched(list)) {
            const char* name = watched.first;
            watched.second->Connect([this, name](int row) {
                Subject& subject = subjects_[name];
                if (!std::exchange(subject.due, false))
                    Fault(std::string(name) + ": a later handler called without the first");
                else if (!subject.at.isValid())
                    Fault(std::string(name) + ": a later handler told row " + std::to_string(row) +
                          " after its subject went");
                else if (subject.at.row() != row)
                    Fault(std::string(name) + ": a later handler told row " + std::to_string(row) +
                          ", its subject is at row " + std::to_string(subject.at.row()));
            });
        }
    }

    void EndStep()
    {
        for (auto& [name, subject] : subjects_)
            Overdue(name, subject);
        LookAtSelection();
        LookAtPins();
        changed_.Age();
        selection_.Age();
    }

    // Runs pin, which pins a row; log is the side's record of reports.
    void Pin(const std::vector<std::string>& log, const std::function<void()>& pin)
    {
        ListBox* list = list_();
        QTableWidget* table = Table();
        if (!list || !table) {
            pin();
            return;
        }
        std::vector<QPersistentModelIndex> selected;
        for (int row : list->SelectedItemsIndexes())
            selected.emplace_back(table->model()->index(row, 0));
        const QPersistentModelIndex current(table->currentIndex());
        const size_t logged = log.size();
        pin();
        if (log.size() != logged || !(list = list_()) || !(table = Table()))
            return;  // handlers ran (they may change anything), or the list went
        std::list<int> rows;
        for (const QPersistentModelIndex& row : selected) {
            if (!row.isValid()) {
                Fault("a pin dropped a selected row");
                return;
            }
            rows.push_back(row.row());
        }
        rows.sort();
        if (rows != list->SelectedItemsIndexes())
            Fault("a pin left rows " + ListText(list->SelectedItemsIndexes()) + " selected instead of " +
                  ListText(rows));
        else if (current.isValid() != table->currentIndex().isValid() ||
                 (current.isValid() && current.row() != table->currentIndex().row()))
            Fault("a pin left row " + std::to_string(table->currentIndex().row()) + " current instead of " +
                  std::to_string(current.isValid() ? current.row() : -1));
    }

private:
    struct Subject {
        QPersistentModelIndex at;
        bool due = false;
    };

    // Rows known by Qt's indexes of their column-0 cells, of this step and
    // the one before.
    class RowsTouched {
    public:
        void Add(const QModelIndex& cell)
        {
            if (cell.isValid())
                now_.emplace_back(cell.model()->index(cell.row(), 0));
        }
        bool Holds(int row) const { return Find(now_, row) || Find(before_, row); }
        // Holds, and forgets the row once (Qt may change a row twice before
        // the first report of it comes).
        bool Take(int row)
        {
            for (std::vector<QPersistentModelIndex>* rows : {&before_, &now_}) {
                const auto found = std::find_if(rows->begin(), rows->end(), [row](const QPersistentModelIndex& at) {
                    return at.isValid() && at.row() == row;
                });
                if (found != rows->end()) {
                    rows->erase(found);
                    return true;
                }
            }
            return false;
        }
        void Age() { before_ = std::exchange(now_, {}); }

    private:
        static bool Find(const std::vector<QPersistentModelIndex>& rows, int row)
        {
            return std::any_of(rows.begin(), rows.end(),
                               [row](const QPersistentModelIndex& at) { return at.isValid() && at.row() == row; });
        }
        std::vector<QPersistentModelIndex> now_;
        std::vector<QPersistentModelIndex> before_;
    };

    // What Qt says of the table's rows, as it says it.
    void WatchTable()
    {
        QTableWidget* table = Table();
        if (!table)
            return;
        QObject::connect(table, &QTableWidget::itemChanged, &context_, [this, table](QTableWidgetItem* item) {
            const int row = table->row(item);
            if (row >= 0)
                changed_.Add(table->model()->index(row, 0));
        });
        QObject::connect(table->model(), &QAbstractItemModel::rowsInserted, &context_,
                         [this, table](const QModelIndex&, int first, int last) {
                             for (int row = first; row <= last; ++row)
                                 changed_.Add(table->model()->index(row, 0));
                         });
        // A change made while the table handles an event is reported once
        // it is done: each change is seen here as it comes.
        QObject::connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, &context_,
                         [this](const QItemSelection& selected, const QItemSelection& deselected) {
                             // The list box's handlers ran first: the ranges'
                             // rows may be gone.
                             for (const QItemSelection* ranges : {&selected, &deselected}) {
                                 for (const QItemSelectionRange& range : *ranges) {
                                     if (!range.isValid())
                                         continue;
                                     for (int row = range.top(); row <= range.bottom(); ++row)
                                         selection_.Add(range.model()->index(row, 0));
                                 }
                             }
                         });
    }

    // Rows pinned since the last look: their cells count as changed (they
    // sort otherwise).
    void LookAtPins()
    {
        QTableWidget* table = Table();
        if (!table)
            return;
        pinned_.erase(std::remove_if(pinned_.begin(), pinned_.end(),
                                     [](const QPersistentModelIndex& at) { return !at.isValid(); }),
                      pinned_.end());
        for (int row = 0; row < table->rowCount(); ++row) {
            const QTableWidgetItem* cell = table->item(row, 0);
            const AUILib::CustomQTableWidgetItem* custom = cell ? AUILib::CustomQTableWidgetItem::Of(*cell) : nullptr;
            if (!custom || !custom->IsPinned())
                continue;
            const bool known = std::any_of(pinned_.begin(), pinned_.end(), [row](const QPersistentModelIndex& at) {
                return at.isValid() && at.row() == row;
            });
            if (!known) {
                pinned_.emplace_back(table->model()->index(row, 0));
                changed_.Add(table->model()->index(row, 0));
            }
        }
    }

    // The rows whose selection changed since the last look, by their
    // indexes: Qt tells the list box of a change before anyone else, and the
    // list box reports a change the program made at once, so the selection
    // is also looked at as each report comes and as each step ends.
    void LookAtSelection()
    {
        QTableWidget* table = Table();
        if (!table || !table->selectionModel())
            return;
        std::vector<int> now;
        for (const QModelIndex& cell : table->selectionModel()->selectedIndexes()) {
            if (cell.column() == 0)
                now.push_back(cell.row());
        }
        std::sort(now.begin(), now.end());
        now.erase(std::unique(now.begin(), now.end()), now.end());
        std::vector<int> before;
        for (const QPersistentModelIndex& cell : selected_) {
            if (cell.isValid())
                before.push_back(cell.row());
        }
        std::sort(before.begin(), before.end());
        std::vector<int> changed;
        std::set_symmetric_difference(before.begin(), before.end(), now.begin(), now.end(),
                                      std::back_inserter(changed));
        for (int row : changed)
            selection_.Add(table->model()->index(row, 0));
        selected_.clear();
        for (int row : now)
            selected_.emplace_back(table->model()->index(row, 0));
    }

    std::string TextAt(int row) const
    {
        QTableWidget* table = Table();
        const QTableWidgetItem* cell = table ? table->item(row, 0) : nullptr;
        return cell ? Quote(cell->text().toStdWString()) : "no cell";
    }

    static std::vector<std::pair<const char*, AUILib::Signal<int>*>> Watched(ListBox& list)
    {
        return {{"OnItemChanged", &list.OnItemChanged},
                {"OnRowSelectionChanged", &list.OnRowSelectionChanged},
                {"OnItemClicked", &list.OnItemClicked},
                {"OnItemDoubleClicked", &list.OnItemDoubleClicked},
                {"OnEditFinished", &list.OnEditFinished}};
    }

    QTableWidget* Table() const
    {
        ListBox* list = list_();
        return list ? qobject_cast<QTableWidget*>(list->GetBaseImpl()->GetWndPtr()) : nullptr;
    }

    // A report whose later handler never came though its subject is there.
    void Overdue(const std::string& name, Subject& subject)
    {
        if (std::exchange(subject.due, false) && subject.at.isValid() && list_())
            Fault(name + ": a later handler not called, its subject is at row " + std::to_string(subject.at.row()));
    }

    void Fault(const std::string& what)
    {
        if (faults.empty())
            faults = what;
    }

    std::function<ListBox*()> list_;
    std::map<std::string, Subject> subjects_;
    RowsTouched changed_;
    RowsTouched selection_;
    // The selected rows at the last look, and the pinned rows seen.
    std::vector<QPersistentModelIndex> selected_;
    std::vector<QPersistentModelIndex> pinned_;
    // Ends the connections to the table with this object.
    QObject context_;
};
// ---- End of each list's own checks ------------------------------------------

// One of the two lists, its window, and what happened to it.
struct Side {
    Side(const Setup& s, bool flush) : setup(s), flushEach(flush) {}

    const Setup& setup;
    const bool flushEach;
    std::unique_ptr<QWidget> window;
    std::shared_ptr<ListBox> list;
    QPointer<QTableWidget> table;
    // Signals, what handlers read and did, what operations returned.
    std::vector<std::string> log;
    unsigned changedCalls = 0;
    unsigned selectionCalls = 0;
    unsigned clickCalls = 0;
    unsigned editCalls = 0;
    int nesting = 0;
    bool sortDropArmed = false;
    // Arms a scripted step's handler.
    std::function<void()> armButtonHandler = [] {};
    // The next OnItemChanged handler inserts this text at row 0, once.
    std::wstring insertArmed;
    bool droppedBySort = false;
    bool trace = false;
    OwnChecks own{[this] { return list.get(); }};

    void Note(const std::string& line)
    {
        log.push_back(line);
        if (trace)
            std::fprintf(stderr, "[listbox diff] %s: %s\n", flushEach ? "flushed" : "batched", line.c_str());
    }

    void Make()
    {
        window.reset(new QWidget);
        window->resize(360, 240);
        list = std::make_shared<ListBox>();
        list->Create(window.get());
        table = qobject_cast<QTableWidget*>(list->GetBaseImpl()->GetWndPtr());
        table->setGeometry(0, 0, 360, 240);
        list->SetColumnsCount(setup.columns);
        list->SetCheckMode(static_cast<ListBox::CheckMode>(setup.checkMode));
        list->SetSingleSelection(setup.single);
        if (setup.sorted)
            list->SortColumn(0, ListBox::SortAscending, true);
        list->SetEditItems(static_cast<ListBox::Editable>(setup.editable));
        own.RecordSubjects(*list);
        Connect();
        own.CheckSubjects(*list);
        window->show();
        QApplication::processEvents();
    }

    void Connect()
    {
        list->OnItemChanged.Connect([this](int row) {
            Note("OnItemChanged(" + std::to_string(row) + ")");
            if (!insertArmed.empty() && list) {
                const std::wstring text = std::exchange(insertArmed, std::wstring());
                Note("  handler: InsertItem(0, " + Quote(text) + ") = " + std::to_string(list->InsertItem(0, text)));
            }
            React(row, 1, changedCalls++, setup.changed);
        });
        list->OnRowSelectionChanged.Connect([this](int row) {
            Note("OnRowSelectionChanged(" + std::to_string(row) + ")");
            React(row, 2, selectionCalls++, setup.selection);
        });
        list->OnSelectionChanged.Connect([this] { Note("OnSelectionChanged"); });
        list->OnSelectionBegin.Connect([this] { Note("OnSelectionBegin"); });
        list->OnSelectionEnd.Connect([this] { Note("OnSelectionEnd"); });
        list->OnItemClicked.Connect([this](int row) {
            Note("OnItemClicked(" + std::to_string(row) + ")");
            React(row, 3, clickCalls++, setup.selection);
        });
        list->OnItemDoubleClicked.Connect([this](int row) {
            Note("OnItemDoubleClicked(" + std::to_string(row) + ")");
            React(row, 4, clickCalls++, setup.selection);
        });
        list->OnHeaderClicked.Connect([this](int column) { Note("OnHeaderClicked(" + std::to_string(column) + ")"); });
        list->OnEditorCreated.Connect([this](int row, AUILib::Edit* editor) {
            Note("OnEditorCreated(" + std::to_string(row) + (editor ? ", editor)" : ", null)"));
            React(row, 5, editCalls++, setup.selection);
        });
        list->OnCellEditorCreated.Connect([this](int row, int column, AUILib::BaseGUIObject* editor) {
            Note("OnCellEditorCreated(" + std::to_string(row) + ", " + std::to_string(column) +
                 (editor ? ", editor)" : ", null)"));
        });
        list->OnEditFinished.Connect([this](int row) {
            Note("OnEditFinished(" + std::to_string(row) + ")");
            React(row, 6, editCalls++, setup.changed);
        });
        list->OnCellEdited.Connect([this](int row, int column, std::wstring before, std::wstring after) {
            Note("OnCellEdited(" + std::to_string(row) + ", " + std::to_string(column) + ", " + Quote(before) + ", " +
                 Quote(after) + ")");
            React(row, 7, editCalls++, setup.changed);
        });
    }

    // A handler's choice: by the seed, the signal and how often it ran.
    void React(int row, int signal, unsigned call, const HandlerMix& mix)
    {
        if (!list || nesting > 1)
            return;
        ++nesting;
        const std::uint64_t key = setup.seed * 1000003u + static_cast<unsigned>(signal) * 7777u + call;
        const int roll = static_cast<int>(Mix(key) % 1000);
        const std::string in = "  handler: ";
        // Now and then first as a handler that fits the rows to what they
        // hold would: the changed cell may still be inside Qt's call.
        if (mix.read > 0 && (roll / 7) % 4 == 0) {
            if (auto* widget = qobject_cast<QTableWidget*>(list->GetBaseImpl()->GetWndPtr()))
                widget->resizeRowsToContents();
        }
        if (roll < mix.drop && mix.dropsWindow) {
            Note(in + "deletes the window");
            window.reset();
        } else if (roll < mix.drop) {
            Note(in + "drops the control");
            list.reset();
        } else if (roll >= 1000 - mix.reshape) {
            Reshape(row, roll);
        } else if (roll < mix.drop + mix.remove) {
            Note(in + "DeleteItem(" + std::to_string(row) + ") = " + std::to_string(list->DeleteItem(row)));
        } else if (roll < mix.drop + mix.remove + mix.add) {
            const std::wstring text = kTexts[roll % kTextCount];
            if (roll % 3 == 0) {
                // Above the changed row: the list may be inside an insert
                // of its own.
                const int at = row % 2 == 0 ? 0 : row;
                Note(in + "InsertItem(" + std::to_string(at) + ", " + Quote(text) +
                     ") = " + std::to_string(list->InsertItem(at, text, any(roll))));
            } else {
                Note(in + "AddItem(" + Quote(text) + ") = " + std::to_string(list->AddItem(text, any(roll))));
            }
        } else if (roll < mix.drop + mix.remove + mix.add + mix.read) {
            std::ostringstream read;
            read << in << "reads Count " << list->Count() << " GetItem " << Quote(list ? list->GetItem(row) : L"");
            if (list)
                read << " GetCheck " << list->GetCheck(row);
            if (list)
                read << " data " << AnyText(list->GetItemData(row));
            if (list)
                read << " GetItemIndex " << list->GetItemIndex(list->GetItem(row));
            if (list)
                read << " selected " << ListText(list->SelectedItemsIndexes());
            // Scrolling lays the rows out, measuring them, while the
            // changed cell may still be inside Qt's call.
            if (list && roll % 2 == 0)
                read << " EnsureVisible " << list->EnsureVisible(row);
            Note(read.str());
        }
        --nesting;
    }

    // A handler's change of the list's order or rows besides adds and deletes.
    void Reshape(int row, int roll)
    {
        const std::string in = "  handler: ";
        const int columns = list->GetColumnsCount();
        const int column = (roll / 7) % columns;
        switch (roll % 6) {
        case 0:
            Note(in + "Clear()");
            list->Clear();
            break;
        case 1: {
            const bool descending = (roll / 3) % 2 != 0;
            Note(in + "SortColumn(" + std::to_string(column) + ", " + (descending ? "SortDescending" : "SortAscending") +
                 ", 1) = " +
                 std::to_string(list->SortColumn(column, descending ? ListBox::SortDescending : ListBox::SortAscending,
                                                 true)));
            break;
        }
        case 2: {
            const std::wstring text = kTexts[(roll / 5) % kTextCount];
            Note(in + "SetItemText(" + std::to_string(row) + ", " + std::to_string(column) + ", " + Quote(text) +
                 ") = " + std::to_string(list->SetItemText(row, column, text)));
            break;
        }
        case 3:
            Note(in + "DisableSortingForRow(" + std::to_string(row) + ")");
            own.Pin(log, [&] { list->DisableSortingForRow(row); });
            break;
        case 4: {
            const bool on = (roll / 3) % 2 != 0;
            Note(in + "SortingEnable(" + std::to_string(on) + ")");
            list->SortingEnable(on);
            break;
        }
        default: {
            const int kind = (roll / 11) % 3;
            Note(in + "SetColumnSortFunc(" + std::to_string(column) + ", kind " + std::to_string(kind) + ")");
            list->SetColumnSortFunc(column, SortFunction(kind));
            break;
        }
        }
    }

    // A sort function of the kind asked for; it may read the list first.
    ListBox::SortFunction SortFunction(int kind)
    {
        return [this, kind](std::wstring a, any dataA, std::wstring b, any dataB) {
            if (sortDropArmed && list) {
                sortDropArmed = false;
                droppedBySort = true;
                list.reset();
            }
            if (setup.sortReads && list) {
                // Reads that put the waiting rows in the table first.
                (void)list->IsSortingEnabled();
                if (list)
                    (void)list->GetItem(0);
            }
            const auto number = [](const any& value) {
                const int* n = AUILib::any_cast<int>(&value);
                return n ? *n : -1;
            };
            switch (kind) {
            case 0:
                return b < a;
            case 1:
                return a.size() != b.size() ? a.size() < b.size() : a < b;
            default:
                return number(dataA) != number(dataB) ? number(dataA) < number(dataB) : a < b;
            }
        };
    }

    // The state both lists must agree on, read through the public
    // operations (and the widget's own row measuring).
    std::string Snapshot() const
    {
        std::ostringstream out;
        if (!list) {
            // The control is gone: its table lives on in the window.
            out << "dropped; table ";
            if (!table) {
                out << "gone";
                return out.str();
            }
            // The row-button column's empty cells are made by painting (so
            // that the button's clicks land on an item): the two windows
            // share one event loop, and either list's events paint the
            // other's window at a moment of its own sequence, so they are
            // left out.
            out << table->rowCount() << " rows:";
            for (int row = 0; row < table->rowCount(); ++row) {
                out << "\n  " << row << ":";
                for (int column = 0; column < table->columnCount(); ++column) {
                    const QTableWidgetItem* cell = table->item(row, column);
                    const bool painted = cell && cell->type() == QTableWidgetItem::Type && cell->text().isEmpty();
                    out << " " << (painted ? "null" : cell ? Quote(cell->text().toStdWString()) : "null");
                }
            }
            return out.str();
        }
        const int count = list->Count();
        out << "Count " << count << " sorting " << list->IsSortingEnabled() << " selected "
            << ListText(list->SelectedItemsIndexes()) << " checked " << ListText(list->CheckedItemsIndexes())
            << " checked texts " << ListText(list->CheckedItems()) << " selected texts "
            << ListText(list->SelectedItems());
        auto* widget = qobject_cast<AUILib::ListBoxQt*>(list->GetBaseImpl()->GetWndPtr());
        for (int row = 0; row < count; ++row) {
            out << "\n  " << row << ": " << ListText(list->GetItemEx(row)) << " cells";
            for (int column = 0; column < list->GetColumnsCount(); ++column)
                out << " " << Quote(list->GetItem(row, column));
            out << " data " << AnyText(list->GetItemData(row));
            for (int column = 0; column < list->GetColumnsCount(); ++column)
                out << "," << AnyText(list->GetItemDataEx(row, column));
            out << " check " << list->GetCheck(row);
            if (widget)
                out << " height " << widget->sizeHintForRow(row);
        }
        return out.str();
    }

    // What the list must keep whatever its handlers did: the count it gives
    // is the table's, and in a sorted list no row without a cell in the
    // sort column lies above one with it (pinned rows aside), which Qt's
    // sorting takes for granted.
    std::string BrokenRules() const
    {
        auto* widget = list ? qobject_cast<AUILib::ListBoxQt*>(list->GetBaseImpl()->GetWndPtr()) : nullptr;
        if (!widget)
            return std::string();
        std::ostringstream out;
        if (list->Count() != widget->rowCount())
            out << " Count " << list->Count() << " of " << widget->rowCount() << " rows;";
        // The row-button column holds no text (painting puts empty cells there).
        for (int row = 0; row < widget->rowCount(); ++row) {
            const QTableWidgetItem* button = widget->item(row, list->GetColumnsCount());
            if (button && !button->text().isEmpty()) {
                out << " row " << row << " has text in the row-button column;";
                break;
            }
        }
        const int column = widget->SortColumn(nullptr);
        int missingAt = -1;
        for (int row = 0; column >= 0 && row < widget->rowCount(); ++row) {
            const QTableWidgetItem* first = widget->item(row, 0);
            const auto* cell = first ? AUILib::CustomQTableWidgetItem::Of(*first) : nullptr;
            if (cell && cell->IsPinned())
                continue;
            if (!widget->item(row, column)) {
                if (missingAt < 0)
                    missingAt = row;
            } else if (missingAt >= 0) {
                out << " row " << missingAt << " has no cell in sort column " << column << ", row " << row
                    << " below it has one;";
                break;
            }
        }
        return out.str();
    }

    // Rows whose height the list's measuring gives differently from the
    // table's own measuring of their contents.
    std::string WrongHeights() const
    {
        auto* widget = list ? qobject_cast<AUILib::ListBoxQt*>(list->GetBaseImpl()->GetWndPtr()) : nullptr;
        if (!widget)
            return std::string();
        (void)list->IsSortingEnabled();
        std::vector<int> given;
        for (int row = 0; row < widget->rowCount(); ++row)
            given.push_back(widget->sizeHintForRow(row));
        std::ostringstream out;
        // With a widget on the viewport (as with an open editor) every row
        // is measured afresh.
        QWidget probe(widget->viewport());
        for (int row = 0; row < widget->rowCount(); ++row) {
            const int measured = widget->sizeHintForRow(row);
            if (measured != given[static_cast<size_t>(row)])
                out << " row " << row << " " << Quote(list->GetItem(row)) << " is " << given[static_cast<size_t>(row)]
                    << " px, measured " << measured << " px;";
        }
        return out.str();
    }
};

std::list<std::wstring> TextsOf(std::uint32_t raw, int columns)
{
    std::list<std::wstring> texts;
    const int count = static_cast<int>(raw % static_cast<std::uint32_t>(columns + 2));
    for (int i = 0; i < count; ++i)
        texts.push_back(kTexts[(raw >> (4 + 4 * i)) % kTextCount]);
    return texts;
}

any DataOf(std::uint32_t raw)
{
    return raw % 8 == 7 ? any() : any(static_cast<int>(raw % 7));
}

// A row from -1 (none) to Count() (one past the end).
int RowOf(Side& side, std::uint32_t raw)
{
    const int count = side.list->Count();
    return static_cast<int>(raw % static_cast<std::uint32_t>(count + 2)) - 1;
}

// Runs one operation on one side; what it was called with and what it
// returned.
std::string RunOp(Side& side, const Op& op)
{
    // The caller's only reference is side.list: a handler that drops it
    // ends the control inside the call, as it would in a program.
    ListBox& list = *side.list;
    const int columns = list.GetColumnsCount();
    const std::wstring text = kTexts[op.b % kTextCount];
    const int column = static_cast<int>(op.c % static_cast<std::uint32_t>(columns));
    std::ostringstream call;
    switch (op.kind) {
    case kAddItem: {
        const any data = DataOf(op.c);
        call << "AddItem(" << Quote(text) << ", " << AnyText(data) << ")";
        call << " = " << list.AddItem(text, data);
        break;
    }
    case kAddItemEx: {
        std::list<std::wstring> texts = TextsOf(op.b, columns);
        const any data = DataOf(op.c);
        call << "AddItemEx(" << ListText(texts) << ", " << AnyText(data) << ")";
        call << " = " << list.AddItemEx(texts, data);
        break;
    }
    case kAddRow:
    case kInsertRow: {
        std::list<std::wstring> texts = TextsOf(op.b, columns);
        std::list<any> datas;
        std::ostringstream shown;
        for (int i = 0; i < static_cast<int>(op.c % 3); ++i) {
            datas.push_back(DataOf(op.c >> (3 + 3 * i)));
            shown << (i ? "," : "") << AnyText(datas.back());
        }
        if (op.kind == kAddRow) {
            call << "AddRow(" << ListText(texts) << ", [" << shown.str() << "])";
            call << " = " << list.AddRow(texts, datas);
        } else {
            const int row = RowOf(side, op.a);
            call << "InsertRow(" << row << ", " << ListText(texts) << ", [" << shown.str() << "])";
            call << " = " << list.InsertRow(row, texts, datas);
        }
        break;
    }
    case kInsertItem: {
        const int row = RowOf(side, op.a);
        const any data = DataOf(op.c);
        call << "InsertItem(" << row << ", " << Quote(text) << ", " << AnyText(data) << ")";
        call << " = " << list.InsertItem(row, text, data);
        break;
    }
    case kInsertItemEx: {
        const int row = RowOf(side, op.a);
        std::list<std::wstring> texts = TextsOf(op.b, columns);
        const any data = DataOf(op.c);
        call << "InsertItemEx(" << row << ", " << ListText(texts) << ", " << AnyText(data) << ")";
        call << " = " << list.InsertItemEx(row, texts, data);
        break;
    }
    case kSetItemText: {
        const int row = RowOf(side, op.a);
        call << "SetItemText(" << row << ", " << Quote(text) << ")";
        call << " = " << list.SetItemText(row, text);
        break;
    }
    case kSetItemTextColumn: {
        const int row = RowOf(side, op.a);
        // Now and then the row-button column, one past the last.
        const int textColumn = op.d % 6 == 0 ? columns : column;
        call << "SetItemText(" << row << ", " << textColumn << ", " << Quote(text) << ")";
        call << " = " << list.SetItemText(row, textColumn, text);
        break;
    }
    case kSetItemTextEx: {
        const int row = RowOf(side, op.a);
        std::list<std::wstring> texts = TextsOf(op.b, columns);
        call << "SetItemTextEx(" << row << ", " << ListText(texts) << ")";
        call << " = " << list.SetItemTextEx(row, texts);
        break;
    }
    case kSetItemData: {
        const int row = RowOf(side, op.a);
        const any data = DataOf(op.d);
        call << "SetItemData(" << row << ", " << AnyText(data) << ")";
        call << " = " << list.SetItemData(row, data);
        break;
    }
    case kSetItemDataEx: {
        const int row = RowOf(side, op.a);
        const any data = DataOf(op.d);
        call << "SetItemDataEx(" << row << ", " << column << ", " << AnyText(data) << ")";
        call << " = " << list.SetItemDataEx(row, column, data);
        break;
    }
    case kRemoveItemData: {
        const int row = RowOf(side, op.a);
        call << "RemoveItemData(" << row << ") = " << list.RemoveItemData(row);
        break;
    }
    case kSetCheck: {
        const int row = RowOf(side, op.a);
        call << "SetCheck(" << row << ", " << (op.d % 2) << ")";
        list.SetCheck(row, op.d % 2 != 0);
        break;
    }
    case kDeleteItem: {
        const int row = RowOf(side, op.a);
        call << "DeleteItem(" << row << ") = " << list.DeleteItem(row);
        break;
    }
    case kDeleteItems: {
        const int row = RowOf(side, op.a);
        const int count = static_cast<int>(op.d % 4);
        call << "DeleteItems(" << row << ", " << count << ") = " << list.DeleteItems(row, count);
        break;
    }
    case kDeleteSelItems:
        call << "DeleteSelItems() = " << list.DeleteSelItems();
        break;
    case kClear:
        call << "Clear()";
        list.Clear();
        break;
    case kSetSel: {
        const int row = RowOf(side, op.a);
        call << "SetSel(" << row << ", " << (op.d % 4 != 0) << ")";
        list.SetSel(row, op.d % 4 != 0);
        break;
    }
    case kClearSel:
        call << "ClearSel()";
        list.ClearSel();
        break;
    case kSortingEnable:
        call << "SortingEnable(" << (op.d % 3 != 0) << ")";
        list.SortingEnable(op.d % 3 != 0);
        break;
    case kSortColumnMode: {
        // Now and then the row-button column, one past the last.
        const int sortColumn = op.a % 8 == 0 ? columns : column;
        call << "SortColumn(" << sortColumn << ", " << (op.d % 2 ? "SortDescending" : "SortAscending") << ", "
             << (op.d % 5 != 0) << ")";
        call << " = "
             << list.SortColumn(sortColumn, op.d % 2 ? ListBox::SortDescending : ListBox::SortAscending,
                                op.d % 5 != 0);
        break;
    }
    case kSortColumnToggle:
        call << "SortColumn(" << column << ", " << (op.d % 5 != 0) << ")";
        call << " = " << list.SortColumn(column, op.d % 5 != 0);
        break;
    case kSetColumnSortFunc: {
        const int kind = static_cast<int>(op.d % 3);
        call << "SetColumnSortFunc(" << column << ", "
             << (kind == 0 ? "reverse text" : kind == 1 ? "length, then text" : "item data, then text") << ")";
        list.SetColumnSortFunc(column, side.SortFunction(kind));
        break;
    }
    case kDisableSortingForRow: {
        // Half the time the selected row, whose selection moves with it.
        const std::list<int> selected = list.SelectedItemsIndexes();
        const int row = op.d % 2 == 0 && !selected.empty() ? selected.front() : RowOf(side, op.a);
        call << "DisableSortingForRow(" << row << ")";
        side.own.Pin(side.log, [&] { list.DisableSortingForRow(row); });
        break;
    }
    case kGetItemIndex:
        call << "GetItemIndex(" << Quote(text) << ") = " << list.GetItemIndex(text);
        break;
    case kFindString: {
        const int start = RowOf(side, op.a);
        call << "FindString(" << Quote(text) << ", " << start << ") = " << list.FindString(text, start);
        break;
    }
    case kReads: {
        const int row = RowOf(side, op.a);
        call << "reads row " << row << ": GetItem " << Quote(list.GetItem(row, column)) << " GetItemEx "
             << ListText(list.GetItemEx(row)) << " GetItemDataEx " << AnyText(list.GetItemDataEx(row, column))
             << " GetCheck " << list.GetCheck(row) << " EnsureVisible " << list.EnsureVisible(row);
        break;
    }
    case kProcessEvents:
        call << "(events run)";
        QApplication::processEvents();
        break;
    case kWidgetRead: {
        // The widget the control hands out, read as a caller of it would.
        auto* widget = qobject_cast<QTableWidget*>(list.GetBaseImpl()->GetWndPtr());
        call << "GetWndPtr() reads: " << widget->rowCount() << " rows";
        for (int row = 0; row < widget->rowCount(); ++row) {
            const QTableWidgetItem* cell = widget->item(row, 0);
            call << " " << (cell ? Quote(cell->text().toStdWString()) : "null");
        }
        break;
    }
    case kWidgetSort: {
        auto* widget = qobject_cast<QTableWidget*>(list.GetBaseImpl()->GetWndPtr());
        call << "GetWndPtr()->sortByColumn(" << column << ", " << (op.d % 2 ? "descending" : "ascending") << ")";
        widget->sortByColumn(column, op.d % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
        break;
    }
    case kClickRow:
    case kClickCheck: {
        // A user's click on the row's first cell (or its check box), now and
        // then a double click or a key; each event goes to the widget only
        // while it lives (a handler may delete the window).
        const int row = RowOf(side, op.a);
        const int how = static_cast<int>(op.d % 4);
        call << (op.kind == kClickRow ? "user clicks row " : "user clicks the check box of row ") << row
             << (how == 1 ? " twice" : how == 2 ? ", then presses Down" : "");
        if (!list.EnsureVisible(row) || !side.list)
            break;
        auto* widget = qobject_cast<QTableWidget*>(list.GetBaseImpl()->GetWndPtr());
        if (!widget)
            break;
        const QRect cell = widget->visualRect(widget->model()->index(row, 0));
        const QPoint at = op.kind == kClickRow ? cell.center() : QPoint(cell.left() + 9, cell.center().y());
        const QPointer<QWidget> table(widget);
        const QPointer<QWidget> viewport(widget->viewport());
        QCursor::setPos(viewport->mapToGlobal(at));
        const auto mouse = [&](QTest::MouseAction action) {
            if (viewport)
                QTest::mouseEvent(action, viewport, Qt::LeftButton, Qt::NoModifier, at);
        };
        const auto key = [&](QEvent::Type type) {
            QKeyEvent event(type, Qt::Key_Down, Qt::NoModifier);
            if (table)
                QApplication::sendEvent(table, &event);
        };
        mouse(QTest::MousePress);
        mouse(QTest::MouseRelease);
        if (how == 1) {
            mouse(QTest::MouseDClick);
            mouse(QTest::MouseRelease);
        } else if (how == 2) {
            key(QEvent::KeyPress);
            key(QEvent::KeyRelease);
        }
        // Handlers called after a focus change wait for the event loop.
        QApplication::processEvents();
        break;
    }
    case kRowButton: {
        if (op.d % 3 == 0) {
            call << "AddRowButton(none) = " << list.AddRowButton(nullptr, 0, AUILib::ImagePNG);
        } else {
            static const QByteArray picture = PicturePng(12, QColor(200, 40, 40));
            call << "AddRowButton(picture) = "
                 << list.AddRowButton(Bytes(picture), picture.size(), AUILib::ImagePNG);
        }
        break;
    }
    case kSetSingleSelection:
        call << "SetSingleSelection(" << (op.d % 2) << ")";
        list.SetSingleSelection(op.d % 2 != 0);
        break;
    case kSetCheckMode:
        call << "SetCheckMode(" << (op.d % 4) << ")";
        list.SetCheckMode(static_cast<ListBox::CheckMode>(op.d % 4));
        break;
    case kResizeColumnToContent:
        call << "ResizeColumnToContent(" << column << ", " << (op.d % 2) << ")";
        list.ResizeColumnToContent(column, op.d % 2 != 0);
        break;
    case kClickHeader: {
        // A user's click on a header section, the row-button column's too:
        // it sorts by that column.
        auto* widget = qobject_cast<QTableWidget*>(list.GetBaseImpl()->GetWndPtr());
        const int section = static_cast<int>(op.a % static_cast<std::uint32_t>(widget->columnCount()));
        call << "user clicks header section " << section;
        list.EnableColumnNames(true);
        QHeaderView* header = widget->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        std::max(1, header->height() / 2));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        break;
    }
    case kUserKeys: {
        // A user's keys on the list, each pressed and released while the
        // table lives (a handler may delete the window).
        static const struct {
            const char* name;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        } kKeys[] = {
            {"Down", Qt::Key_Down, Qt::NoModifier},         {"Up", Qt::Key_Up, Qt::NoModifier},
            {"Home", Qt::Key_Home, Qt::NoModifier},         {"End", Qt::Key_End, Qt::NoModifier},
            {"PageDown", Qt::Key_PageDown, Qt::NoModifier}, {"Shift+Space", Qt::Key_Space, Qt::ShiftModifier},
            {"Ctrl+A", Qt::Key_A, Qt::ControlModifier},     {"Shift+Down", Qt::Key_Down, Qt::ShiftModifier},
        };
        constexpr int kKeyCount = static_cast<int>(sizeof(kKeys) / sizeof(kKeys[0]));
        const int presses = 1 + static_cast<int>(op.a % 3);
        call << "user presses";
        const QPointer<QWidget> table(qobject_cast<QTableWidget*>(list.GetBaseImpl()->GetWndPtr()));
        for (int i = 0; i < presses && table; ++i) {
            const auto& key = kKeys[(op.b >> (3 * i)) % kKeyCount];
            call << " " << key.name;
            const QString text = key.key == Qt::Key_Space ? QStringLiteral(" ") : QString();
            QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers, text);
            QApplication::sendEvent(table, &press);
            QKeyEvent release(QEvent::KeyRelease, key.key, key.modifiers, text);
            if (table)
                QApplication::sendEvent(table, &release);
        }
        QApplication::processEvents();
        break;
    }
    case kUserEdit: {
        // A user's double click on a cell; where it opens an editor, a new
        // text typed and the edit ended by Enter, Escape or a click on
        // another row.
        const int row = RowOf(side, op.a);
        const int how = static_cast<int>(op.d % 3);
        const std::wstring typed = kTexts[op.b % kTextCount];
        call << "user double-clicks cell " << row << "," << column << ", types " << Quote(typed) << ", "
             << (how == 0 ? "Enter" : how == 1 ? "Escape" : "clicks another row");
        if (!list.EnsureVisible(row) || !side.list)
            break;
        auto* widget = qobject_cast<QTableWidget*>(list.GetBaseImpl()->GetWndPtr());
        const QRect cell = widget->visualRect(widget->model()->index(row, column));
        const QPoint at = cell.center();
        const QPointer<QWidget> viewport(widget->viewport());
        QCursor::setPos(viewport->mapToGlobal(at));
        const auto mouse = [&](QTest::MouseAction action, QPoint where) {
            if (viewport)
                QTest::mouseEvent(action, viewport, Qt::LeftButton, Qt::NoModifier, where);
        };
        mouse(QTest::MousePress, at);
        mouse(QTest::MouseRelease, at);
        mouse(QTest::MouseDClick, at);
        mouse(QTest::MouseRelease, at);
        QApplication::processEvents();
        // The open editor, if there is one: the focus goes to it as it would.
        QPointer<QLineEdit> line;
        if (side.list && viewport) {
            for (QLineEdit* found : viewport->parentWidget()->findChildren<QLineEdit*>()) {
                if (found->isVisible())
                    line = found;
            }
        }
        call << (line ? " (editor open)" : " (no editor)");
        if (!line)
            break;
        line->setText(QString::fromStdWString(typed));
        if (how == 0 || how == 1) {
            QKeyEvent press(QEvent::KeyPress, how == 0 ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(line, &press);
            if (line) {
                QKeyEvent release(QEvent::KeyRelease, how == 0 ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(line, &release);
            }
        } else if (viewport && widget->rowCount() > 0) {
            const int other = widget->rowCount() > 1 ? (row + 1) % widget->rowCount() : 0;
            const QPoint there = widget->visualRect(widget->model()->index(other, 0)).center();
            QCursor::setPos(viewport->mapToGlobal(there));
            mouse(QTest::MousePress, there);
            mouse(QTest::MouseRelease, there);
        }
        QApplication::processEvents();
        // An edit the events left open is closed, as the next click would.
        if (side.list && line) {
            if (AUILib::ItemDelegate* delegate = side.list->GetImpl()->delegate)
                delegate->CloseEditors();
            QApplication::processEvents();
        }
        break;
    }
    case kCheckpoint:
        call << "(state compared)";
        break;
    case kArmSortDrop:
        call << "(a sort function drops the control on its next call in this step) ";
        side.sortDropArmed = true;
        // What makes a sort function run: a sort, or an add that sorts.
        call << "SetColumnSortFunc(0, kind " << (op.d % 3) << "); ";
        list.SetColumnSortFunc(0, side.SortFunction(static_cast<int>(op.d % 3)));
        if (op.a % 2 != 0) {
            call << "SortColumn(0, SortAscending, 1); ";
            list.SortColumn(0, ListBox::SortAscending, true);
        }
        if (side.list)
            call << "AddItem(" << Quote(text) << ") = " << side.list->AddItem(text);
        break;
    case kArmInsert:
        // What the handler inserts lacks the other columns' cells: in a
        // list sorted by one of them it goes below every row that has one.
        side.insertArmed = text.empty() ? L"e" : text;
        call << "(the next change inserts " << Quote(side.insertArmed) << " at row 0)";
        if (columns > 1 && op.a % 2 == 0) {
            const bool descending = op.d % 2 != 0;
            call << " SortColumn(" << columns - 1 << ", " << (descending ? "SortDescending" : "SortAscending")
                 << ", 1) = "
                 << list.SortColumn(columns - 1, descending ? ListBox::SortDescending : ListBox::SortAscending, true);
        }
        break;
    default:
        break;
    }
    if (side.list)
        call << "; Count " << side.list->Count();
    return call.str();
}

struct Outcome {
    bool diverged = false;
    // How the sequence ended early, if it did: a handler or a sort
    // function dropped the controls.
    std::string ended;
    size_t step = 0;
    std::string what;
    // The calls the batched list was given, up to the divergence.
    std::vector<std::string> calls;
};

const char* const kHandlerDropped = "a handler dropped the control";
const char* const kSortDropped = "a sort function dropped the control";

bool EnvFlag(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value && std::string(value) != "0";
}

std::string FirstDifference(const std::vector<std::string>& batched, const std::vector<std::string>& flushed)
{
    std::ostringstream out;
    size_t at = 0;
    while (at < batched.size() && at < flushed.size() && batched[at] == flushed[at])
        ++at;
    for (size_t i = at >= 3 ? at - 3 : 0; i < at; ++i)
        out << "\n    both:    " << batched[i];
    out << "\n    batched: " << (at < batched.size() ? batched[at] : "(nothing more)");
    out << "\n    flushed: " << (at < flushed.size() ? flushed[at] : "(nothing more)");
    return out.str();
}

Outcome Play(const Setup& setup, const std::set<size_t>* keep, bool trace)
{
    Outcome outcome;
    Side batched(setup, false);
    Side flushed(setup, true);
    batched.trace = flushed.trace = trace;
    batched.Make();
    flushed.Make();
    // Neither list's window is active (the one shown last would be): their
    // clicks and the events run meet the same focus.
    QWidget active;
    active.resize(40, 40);
    active.show();
    QApplication::setActiveWindow(&active);
    QApplication::processEvents();
    const auto diverge = [&](size_t step, const std::string& what) {
        outcome.diverged = true;
        outcome.step = step;
        outcome.what = "step " + std::to_string(step) + ": " + what;
    };
    const bool scripted = !setup.script.empty();
    const size_t steps = scripted ? setup.script.size() : setup.ops.size();
    const size_t lastStep = keep && !keep->empty() ? *keep->rbegin() : steps - 1;
    for (size_t step = 0; step < steps && !outcome.diverged; ++step) {
        if (keep && !keep->count(step))
            continue;
        Op op;
        op.kind = kCheckpoint;
        if (!scripted)
            op = setup.ops[step];
        const size_t logged = batched.log.size();
        for (Side* side : {&batched, &flushed}) {
            if (trace)
                std::fprintf(stderr, "[listbox diff] %s: step %zu, operation kind %d\n",
                             side->flushEach ? "flushed" : "batched", step, op.kind);
            side->Note("#" + std::to_string(step) + " " + (scripted ? setup.script[step](*side) : RunOp(*side, op)));
            // The plain path: every row added is in the table before the
            // next operation.
            if (side->flushEach && side->list)
                (void)side->list->IsSortingEnabled();
            side->sortDropArmed = false;
        }
        outcome.calls.push_back(batched.log[logged]);
        for (size_t i = logged + 1; i < batched.log.size(); ++i)
            outcome.calls.push_back(batched.log[i]);
        for (Side* side : {&batched, &flushed}) {
            side->own.EndStep();
            if (!side->own.faults.empty() && !outcome.diverged)
                diverge(step, std::string(side == &batched ? "batched" : "flushed") + " list: " + side->own.faults);
        }
        if (outcome.diverged)
            break;
        if (batched.droppedBySort || flushed.droppedBySort) {
            // Each sort function is called as its list needs: both go at
            // this step, and only a clean run is asked of what follows.
            batched.list.reset();
            flushed.list.reset();
            QApplication::processEvents();
            outcome.ended = kSortDropped;
            break;
        }
        if (batched.log != flushed.log) {
            diverge(step, "what the lists reported or returned differs:" + FirstDifference(batched.log, flushed.log));
            break;
        }
        if (!batched.window || !flushed.window) {
            if (batched.window || flushed.window) {
                diverge(step, "a handler deleted one window only");
                break;
            }
            outcome.ended = kHandlerDropped;
            break;
        }
        if (!batched.list || !flushed.list) {
            if (batched.list || flushed.list) {
                diverge(step, "a handler dropped one control only");
                break;
            }
            const std::string a = batched.Snapshot();
            const std::string b = flushed.Snapshot();
            if (a != b)
                diverge(step, "the tables the dropped controls left differ:\n  batched " + a + "\n  flushed " + b);
            outcome.ended = kHandlerDropped;
            break;
        }
        if (op.kind == kProcessEvents) {
            // Events (the posted flush, layout, painting) change no cell:
            // nothing may report one.
            for (size_t i = logged; i < batched.log.size(); ++i) {
                if (batched.log[i].rfind("OnItemChanged", 0) == 0) {
                    diverge(step, "running events reported a change: " + batched.log[i]);
                    break;
                }
            }
            if (outcome.diverged)
                break;
        }
        const bool last = step == lastStep;
        if (op.kind == kCheckpoint || last || step % 16 == 15) {
            const std::string a = batched.Snapshot();
            const std::string b = flushed.Snapshot();
            if (a != b) {
                diverge(step, "the lists' states differ:\n  batched " + a + "\n  flushed " + b);
                break;
            }
            // Then each list's rules, and its row heights against the
            // table's own measuring.
            for (Side* side : {&batched, &flushed}) {
                const std::string broken = scripted ? std::string() : side->BrokenRules();
                if (!broken.empty()) {
                    diverge(step, std::string(side == &batched ? "batched" : "flushed") + " list:" + broken);
                    break;
                }
                const std::string wrong = side->WrongHeights();
                if (!wrong.empty()) {
                    diverge(step, std::string(side == &batched ? "batched" : "flushed") +
                                      " list: row heights differ from the measured ones:" + wrong);
                    break;
                }
            }
        }
    }
    batched.list.reset();
    flushed.list.reset();
    batched.window.reset();
    flushed.window.reset();
    RunPostedAndDeferredDeletes();
    return outcome;
}

// The exit codes of a child process that plays a sequence, besides 0.
constexpr int kDiverged = 3;
constexpr int kEndedByHandler = 4;
constexpr int kEndedBySort = 5;

// Plays a trial of the reduction in a child process: a smaller sequence
// may run into a fault that ends the process instead. Only a divergence
// counts.
bool DivergesApart(const Setup& setup, const std::set<size_t>& keep)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDERR_FILENO);
        dup2(devNull, STDOUT_FILENO);
        alarm(120);
        _exit(Play(setup, &keep, false).diverged ? kDiverged : 0);
    }
    if (child < 0)
        return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == kDiverged;
}

// Fewer operations that still diverge: drops chunks of operations, halving
// the chunk until single operations, while the run still diverges.
std::vector<size_t> Reduce(const Setup& setup, size_t upTo, int maxRuns)
{
    std::vector<size_t> kept;
    for (size_t i = 0; i <= upTo && i < setup.ops.size(); ++i)
        kept.push_back(i);
    int runs = 0;
    for (size_t chunk = std::max<size_t>(1, kept.size() / 2); runs < maxRuns;) {
        bool removed = false;
        for (size_t start = 0; start < kept.size() && runs < maxRuns;) {
            std::vector<size_t> trial(kept.begin(), kept.begin() + static_cast<long>(start));
            trial.insert(trial.end(), kept.begin() + static_cast<long>(std::min(kept.size(), start + chunk)),
                         kept.end());
            const std::set<size_t> keep(trial.begin(), trial.end());
            ++runs;
            if (!trial.empty() && DivergesApart(setup, keep)) {
                kept = trial;
                removed = true;
            } else {
                start += chunk;
            }
        }
        if (chunk == 1 && !removed)
            break;
        if (!removed || chunk > 1)
            chunk = std::max<size_t>(1, chunk / 2);
    }
    return kept;
}

std::set<size_t> KeptFromEnvironment()
{
    std::set<size_t> keep;
    const char* value = std::getenv("LISTBOX_DIFF_KEEP");
    if (!value)
        return keep;
    std::stringstream in(value);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty())
            keep.insert(static_cast<size_t>(std::stoul(item)));
    return keep;
}

int OpCount()
{
    const char* value = std::getenv("LISTBOX_DIFF_OPS");
    return value && *value ? std::max(1, std::atoi(value)) : 60;
}

// Plays one seed; on a divergence, a failure with the seed, the sequence
// cut down to what still shows it, and what differed. How it went.
Outcome RunSeed(std::uint64_t seed)
{
    const Setup setup = MakeSetup(seed, OpCount());
    const std::set<size_t> keep = KeptFromEnvironment();
    const bool trace = EnvFlag("LISTBOX_DIFF_TRACE");
    const Outcome outcome = Play(setup, keep.empty() ? nullptr : &keep, trace);
    if (!outcome.diverged)
        return outcome;
    std::ostringstream message;
    message << "the batched list box and the flushed one differ, " << Describe(setup) << "\n";
    std::vector<size_t> kept;
    Outcome shown = outcome;
    if (keep.empty() && !EnvFlag("LISTBOX_DIFF_NO_REDUCE")) {
        kept = Reduce(setup, outcome.step, 400);
        const std::set<size_t> reduced(kept.begin(), kept.end());
        shown = Play(setup, &reduced, false);
        if (!shown.diverged)
            shown = outcome;
        message << "cut down to operations";
        for (size_t i : kept)
            message << " " << i;
        message << " (LISTBOX_DIFF_KEEP replays them)\n";
    }
    message << "calls (on the batched list, with what its handlers did):\n";
    for (const std::string& call : shown.calls)
        message << "  " << call << "\n";
    message << shown.what;
    ADD_FAILURE() << message.str();
    return outcome;
}

// Runs one seed in a child process, so that a seed that ends the process
// (a fault in the list box) does not end the run: false when it differed or
// crashed.
bool RunSeedApart(std::uint64_t seed, std::string* ended)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const Outcome outcome = RunSeed(seed);
        std::fflush(nullptr);
        _exit(outcome.diverged                  ? kDiverged
              : outcome.ended == kHandlerDropped ? kEndedByHandler
              : outcome.ended == kSortDropped    ? kEndedBySort
                                                 : 0);
    }
    int status = 0;
    while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const int code = child > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 0 || code == kEndedByHandler || code == kEndedBySort) {
        *ended = code == kEndedByHandler ? kHandlerDropped : code == kEndedBySort ? kSortDropped : "";
        return true;
    }
    if (child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == kDiverged) {
        ADD_FAILURE() << "seed " << seed << " differs (see the child's report above)";
        return false;
    }
    ADD_FAILURE() << "seed " << seed << " ended its process ("
                  << (child < 0 ? "no child" : WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                                   : "exit " + std::to_string(WEXITSTATUS(status)))
                  << "); replay it with LISTBOX_DIFF_SEEDS=" << seed << ":1 LISTBOX_DIFF_TRACE=1";
    return false;
}

// Runs seeds first..first+count-1; says how many differed and how many
// ended with their controls dropped.
void RunSeeds(std::uint64_t first, std::uint64_t count, const std::set<std::uint64_t>& skipped)
{
    int failed = 0;
    int droppedByHandler = 0;
    int droppedBySort = 0;
    for (std::uint64_t seed = first; seed < first + count; ++seed) {
        if (skipped.count(seed))
            continue;
        SCOPED_TRACE("seed " + std::to_string(seed));
        Outcome outcome;
        if (EnvFlag("LISTBOX_DIFF_APART"))
            outcome.diverged = !RunSeedApart(seed, &outcome.ended);
        else
            outcome = RunSeed(seed);
        failed += outcome.diverged ? 1 : 0;
        droppedByHandler += outcome.ended == kHandlerDropped ? 1 : 0;
        droppedBySort += outcome.ended == kSortDropped ? 1 : 0;
    }
    std::printf("[listbox diff] seeds %llu..%llu: %d differ; %d ended by a handler dropping the control, %d by a "
                "sort function dropping it\n",
                static_cast<unsigned long long>(first), static_cast<unsigned long long>(first + count - 1), failed,
                droppedByHandler, droppedBySort);
}

// Fixed sequences that once broke the list, played like a seed: both lists
// must agree after every step, and the steps listed must say what is
// written there.
using Step = std::function<std::string(Side&)>;

// A step on the list, when a handler left one.
Step On(std::function<std::string(ListBox&, Side&)> call)
{
    return [call](Side& side) { return side.list ? call(*side.list, side) : std::string("(no list)"); };
}

// A step, with the number of OnItemChanged reports it made.
Step Counted(std::function<std::string(ListBox&, Side&)> call)
{
    return On([call](ListBox& list, Side& side) {
        const size_t from = side.log.size();
        std::string said = call(list, side);
        int changes = 0;
        for (size_t i = from; i < side.log.size(); ++i)
            changes += side.log[i].rfind("OnItemChanged", 0) == 0 ? 1 : 0;
        return said + ", " + std::to_string(changes) + " change(s) reported";
    });
}

// A step, with what the handlers did meanwhile.
Step WithHandlers(std::function<std::string(ListBox&, Side&)> call)
{
    return On([call](ListBox& list, Side& side) {
        const size_t from = side.log.size();
        std::string said = call(list, side);
        for (size_t i = from; i < side.log.size(); ++i) {
            if (side.log[i].rfind("  handler: ", 0) == 0)
                said += ";" + side.log[i].substr(std::string("  handler:").size());
        }
        return said;
    });
}

std::string Rows(const std::vector<int>& rows)
{
    std::ostringstream out;
    for (int row : rows)
        out << " " << row;
    return out.str();
}

struct ScriptedCase {
    const char* name;
    int columns;
    // What the handlers of OnItemChanged and of the selection do, and
    // whether the sort functions read the list.
    HandlerMix handlers;
    bool sortReads;
    std::vector<Step> steps;
    // Step number and what that step must have said.
    std::vector<std::pair<size_t, std::string>> expected;
};

const HandlerMix kQuiet{};
const HandlerMix kReading{0, 0, 0, 1000};
const HandlerMix kChanging{0, 120, 200, 400};

// What a row holds: its texts and its item data, column by column.
std::string RowHolds(ListBox& list, int row)
{
    std::string text = ListText(list.GetItemEx(row)) + " data";
    for (int column = 0; column < list.GetColumnsCount(); ++column)
        text += " " + AnyText(list.GetItemDataEx(row, column));
    return text;
}

std::string RowText(ListBox& list, int row) { return "row " + std::to_string(row) + " " + RowHolds(list, row); }

// A list sorted by column 1 whose sort column misses its cell in many rows
// (they lie last), with a pinned row on top and a sorted row still waiting;
// then a row inserted in the middle, whose item data reaches the sort
// column's cell. With a sort function by item data on column 1 the values
// move the row.
std::vector<Step> InsertIntoSortedSteps(bool valuesMoveIt)
{
    return {
        On([](ListBox& list, Side&) {
            return "SortColumn(1, SortAscending, 1) = " +
                   std::to_string(list.SortColumn(1, ListBox::SortAscending, true));
        }),
        On([valuesMoveIt](ListBox& list, Side& side) {
            list.SetColumnSortFunc(0, side.SortFunction(2));
            if (valuesMoveIt && side.list)
                list.SetColumnSortFunc(1, side.SortFunction(2));
            return std::string("SetColumnSortFunc(0") + (valuesMoveIt ? " and 1" : "") + ", item data, then text)";
        }),
        On([](ListBox& list, Side& side) {
            std::vector<int> rows;
            for (int i = 0; i < 22 && side.list; ++i) {
                std::list<std::wstring> texts{kTexts[i % kTextCount], kTexts[(i * 5 + 3) % kTextCount]};
                rows.push_back(list.AddRow(texts, {any(i % 7), any(i % 4)}));
            }
            return "22 x AddRow =" + Rows(rows);
        }),
        On([](ListBox& list, Side&) {
            list.DisableSortingForRow(0);
            return std::string("DisableSortingForRow(0)");
        }),
        On([](ListBox& list, Side& side) {
            std::vector<int> rows;
            for (int i = 0; i < 25 && side.list; ++i)
                rows.push_back(list.AddItem(kTexts[(i * 3) % kTextCount], any(i % 5)));
            return "25 x AddItem =" + Rows(rows);
        }),
        On([](ListBox& list, Side&) {
            std::list<std::wstring> texts{L"m", L"b"};
            return "AddItemEx([\"m\",\"b\"]) = " + std::to_string(list.AddItemEx(texts));
        }),
        Counted([](ListBox& list, Side& side) {
            std::list<std::wstring> texts{L"", L"x", L"x"};
            const int row = list.InsertRow(12, texts, {any(1), any(2), any(3)});
            return "InsertRow(12, [\"\",\"x\",\"x\"], [1,2,3]) = " + std::to_string(row) + ": " +
                   (side.list ? RowText(list, row) : std::string("(no list)"));
        }),
    };
}

// The column the table sorts by, as its header shows it to Qt.
Step ReadSortColumn()
{
    return On([](ListBox& list, Side&) {
        auto* widget = qobject_cast<AUILib::ListBoxQt*>(list.GetBaseImpl()->GetWndPtr());
        return "sorts by column " + std::to_string(widget->SortColumn(nullptr));
    });
}

// Rows that lack the sort column's cell lying above others in a table that
// sorts: Qt's resort of one row then reads past its column. A handler that
// turns sorting off and on again while a row goes in, adding rows meanwhile,
// must not leave the list so (the sort is off the column then, as without
// the pause); a caller of the table pointer can mark the table sorted
// without sorting it. Then a row inserted at the end, whose place lies past
// those rows and whose item data reaches the sort column's cell.
std::vector<Step> RowsMissingTheSortCellSteps(bool byHandler)
{
    std::vector<Step> steps = {
        On([](ListBox& list, Side&) {
            return "SortColumn(1, SortAscending, 1) = " +
                   std::to_string(list.SortColumn(1, ListBox::SortAscending, true));
        }),
        On([](ListBox& list, Side& side) {
            std::vector<int> rows;
            for (int i = 0; i < 6 && side.list; ++i) {
                std::list<std::wstring> texts{kTexts[i], kTexts[(i * 5 + 3) % kTextCount]};
                rows.push_back(list.AddRow(texts, {any(i)}));
            }
            return "6 x AddRow =" + Rows(rows);
        }),
    };
    // Rows without a cell in column 1 added while sorting is off, then one
    // with it.
    const auto addUnsorted = [](Side& side) {
        side.list->SortingEnable(false);
        for (const wchar_t* text : {L"q", L"r"}) {
            if (side.list)
                side.list->AddItem(text);
        }
        std::list<std::wstring> texts{L"n", L"n"};
        if (side.list)
            side.list->AddRow(texts, {});
    };
    if (byHandler) {
        steps.push_back(On([addUnsorted](ListBox& list, Side& side) {
            auto armed = std::make_shared<bool>(true);
            list.OnItemChanged.Connect([&side, armed, addUnsorted](int) {
                if (!*armed || !side.list)
                    return;
                *armed = false;
                addUnsorted(side);
                if (side.list)
                    side.list->SortingEnable(true);
            });
            return std::string("(the next change turns sorting off, adds rows and turns it on)");
        }));
        steps.push_back(On([](ListBox& list, Side&) {
            std::list<std::wstring> texts{L"k", L"k"};
            return "InsertItemEx(1, [\"k\",\"k\"]) = " + std::to_string(list.InsertItemEx(1, texts));
        }));
        steps.push_back(ReadSortColumn());
    } else {
        steps.push_back(On([addUnsorted](ListBox&, Side& side) {
            addUnsorted(side);
            return std::string("SortingEnable(0), 2 x AddItem, AddRow");
        }));
        steps.push_back(On([](ListBox& list, Side&) {
            auto* widget = qobject_cast<QTableWidget*>(list.GetBaseImpl()->GetWndPtr());
            QHeaderView* header = widget->horizontalHeader();
            {
                const QSignalBlocker block(header);
                header->setSortIndicator(-1, Qt::AscendingOrder);
            }
            widget->setSortingEnabled(true);
            const QSignalBlocker block(header);
            header->setSortIndicator(1, Qt::AscendingOrder);
            return std::string("(through the table pointer: sorting on, by column 1, the rows left as they are)");
        }));
    }
    steps.push_back(Counted([](ListBox& list, Side& side) {
        std::list<std::wstring> texts{L"", L"zz"};
        // Where it goes among rows out of order is no matter here; that the
        // row returned is the one inserted is.
        const int row = list.InsertRow(list.Count(), texts, {any(1), any(2)});
        return "InsertRow(Count(), [\"\",\"zz\"], [1,2]) returns " +
               (side.list ? RowHolds(list, row) : std::string("-"));
    }));
    // A picture, a colour, an edit mode and a check in the sort column's
    // cells change no order: nothing resorts a row for them.
    steps.push_back(Counted([](ListBox& list, Side& side) {
        static const QByteArray picture = PicturePng(8, QColor(40, 40, 200));
        for (int row = list.Count() - 1; row >= 0 && side.list; --row) {
            list.AddPictureEx(row, 1, Bytes(picture), picture.size(), AUILib::ImagePNG, 8, AUILib::BitmapDefault);
            if (side.list)
                list.SetItemEditMode(row, 1, ListBox::EditNone);
            if (side.list)
                list.SetItemTextColor(row, 0x336699);
            if (side.list)
                list.SetCheck(row, true);
        }
        return std::string("pictures, edit modes, colours and checks on every row");
    }));
    return steps;
}

// Painting puts cells into the row-button column; item data and the search
// by text keep to the data columns all the same.
std::vector<Step> RowButtonCellsSteps()
{
    const auto setData = [](int row, int value) {
        return Counted([row, value](ListBox& list, Side&) {
            return "SetItemData(" + std::to_string(row) + ", " + std::to_string(value) +
                   ") = " + std::to_string(list.SetItemData(row, any(value)));
        });
    };
    const auto removeData = [](int row) {
        return Counted([row](ListBox& list, Side&) {
            return "RemoveItemData(" + std::to_string(row) + ") = " + std::to_string(list.RemoveItemData(row));
        });
    };
    return {
        On([](ListBox& list, Side&) {
            static const QByteArray picture = PicturePng(12, QColor(200, 40, 40));
            return "AddRowButton(picture) = " +
                   std::to_string(list.AddRowButton(Bytes(picture), picture.size(), AUILib::ImagePNG));
        }),
        On([](ListBox& list, Side& side) {
            std::vector<int> rows;
            for (const wchar_t* first : {L"a", L"c", L"e", L"g"}) {
                if (!side.list)
                    break;
                std::list<std::wstring> texts{first, std::wstring(1, static_cast<wchar_t>(first[0] + 1))};
                rows.push_back(list.AddRow(texts, {any(1), any(2)}));
            }
            return "4 x AddRow =" + Rows(rows);
        }),
        setData(0, 5),
        removeData(1),
        On([](ListBox& list, Side&) {
            auto* widget = qobject_cast<QTableWidget*>(list.GetBaseImpl()->GetWndPtr());
            widget->grab();
            int cells = 0;
            for (int row = 0; row < widget->rowCount(); ++row)
                cells += widget->item(row, list.GetColumnsCount()) ? 1 : 0;
            return "(painted) row-button cells " + std::to_string(cells);
        }),
        setData(2, 5),
        removeData(3),
        On([](ListBox& list, Side&) { return "GetItemIndex(\"\") = " + std::to_string(list.GetItemIndex(L"")); }),
        On([](ListBox& list, Side&) { return "GetItemIndex(\"D\") = " + std::to_string(list.GetItemIndex(L"D")); }),
    };
}

// The table pointer the list hands out, kept from before the first add
// (Side::table), read as its holder would: the rows added at the end are in
// it once events have run, or when it is asked for again.
std::vector<Step> KeptTableSteps()
{
    const auto readKept = [](Side& side) {
        std::string text = "kept table: " + std::to_string(side.table->rowCount()) + " rows";
        for (int row = 0; row < side.table->rowCount(); ++row) {
            const QTableWidgetItem* cell = side.table->item(row, 0);
            text += " " + (cell ? Quote(cell->text().toStdWString()) : std::string("null"));
        }
        return text;
    };
    return {
        On([](ListBox& list, Side&) {
            std::vector<int> rows;
            for (const wchar_t* text : {L"b", L"c", L"a"})
                rows.push_back(list.AddItem(text));
            return "3 x AddItem =" + Rows(rows);
        }),
        [](Side&) {
            QApplication::processEvents();
            return std::string("(events run)");
        },
        readKept,
        On([readKept](ListBox& list, Side& side) {
            const int row = list.AddItem(L"d");
            side.table = qobject_cast<QTableWidget*>(list.GetBaseImpl()->GetWndPtr());
            return "AddItem(\"d\") = " + std::to_string(row) + ", asked again: " + readKept(side);
        }),
    };
}

// Every row's texts (a missing cell is left out), and the rows the table
// holds beside the count the list gives.
std::string RowsText(ListBox& list, Side&)
{
    std::string text = "Count " + std::to_string(list.Count());
    auto* widget = qobject_cast<QTableWidget*>(list.GetBaseImpl()->GetWndPtr());
    text += ", table rows " + std::to_string(widget ? widget->rowCount() : -1) + ":";
    for (int row = 0; row < list.Count(); ++row)
        text += " " + ListText(list.GetItemEx(row));
    return text;
}

// A handler that inserts a row while an insert of the list's own is under
// way: with the list sorted by column 1, its row has no cell there. Then
// item data on every row, which in the sort column's cells asks the sort
// whether each row is still in place.
std::vector<Step> InsertFromChangeHandlerSteps()
{
    const auto fill = [](ListBox& list, Side& side) {
        std::vector<int> rows;
        for (const wchar_t* first : {L"x", L"y"}) {
            std::list<std::wstring> texts{first, std::wstring(L"k") + first};
            if (side.list)
                rows.push_back(list.AddItemEx(texts));
        }
        for (const wchar_t* text : {L"p", L"q", L"r"}) {
            if (side.list)
                rows.push_back(list.AddItem(text));
        }
        return "AddItemEx([\"x\",\"kx\"]), AddItemEx([\"y\",\"ky\"]), AddItem(\"p\", \"q\", \"r\") =" + Rows(rows);
    };
    return {
        On([](ListBox& list, Side&) {
            return "SortColumn(1, SortDescending, 1) = " +
                   std::to_string(list.SortColumn(1, ListBox::SortDescending, true));
        }),
        On(fill),
        On([](ListBox& list, Side& side) {
            auto armed = std::make_shared<bool>(true);
            list.OnItemChanged.Connect([&side, armed](int) {
                if (!*armed || !side.list)
                    return;
                *armed = false;
                side.Note("  handler: InsertItem(0, \"hi\") = " + std::to_string(side.list->InsertItem(0, L"hi")));
            });
            return std::string("(the next change inserts a row once)");
        }),
        WithHandlers([](ListBox& list, Side&) {
            std::list<std::wstring> texts{L"m", L"kb"};
            return "InsertItemEx(4, [\"m\",\"kb\"]) = " + std::to_string(list.InsertItemEx(4, texts));
        }),
        On(RowsText),
        Counted([](ListBox& list, Side& side) {
            std::vector<int> done;
            for (int row = 0; side.list && row < list.Count(); ++row)
                done.push_back(list.SetItemData(row, any(row)));
            return "SetItemData(row, row) on each row =" + Rows(done);
        }),
        On(RowsText),
    };
}

// A selected row pinned while its cells are reported: the change handler
// deletes the pinned row at its second report. The selection moves with the
// row, so no report of it comes during the pin, and the selection handler
// (it would add two rows) is not called there.
std::vector<Step> PinWithHandlersSteps()
{
    return {
        On([](ListBox& list, Side&) {
            return "SortColumn(0, SortDescending, 1) = " +
                   std::to_string(list.SortColumn(0, ListBox::SortDescending, true));
        }),
        On([](ListBox& list, Side& side) {
            std::vector<int> rows;
            for (const wchar_t* first : {L"a", L"b", L"c", L"d", L"e", L"f"}) {
                std::list<std::wstring> texts{first, std::wstring(first) + first};
                if (side.list)
                    rows.push_back(list.AddItemEx(texts));
            }
            return "6 x AddItemEx =" + Rows(rows);
        }),
        On([](ListBox& list, Side&) {
            list.SetSel(5, true);
            return "SetSel(5, 1); selected " + ListText(list.SelectedItemsIndexes());
        }),
        On([](ListBox& list, Side& side) {
            auto changes = std::make_shared<int>(0);
            list.OnItemChanged.Connect([&side, changes](int row) {
                if (++*changes != 2 || !side.list)
                    return;
                side.Note("  handler: DeleteItem(" + std::to_string(row) +
                          ") = " + std::to_string(side.list->DeleteItem(row)));
            });
            auto armed = std::make_shared<bool>(true);
            list.OnRowSelectionChanged.Connect([&side, armed](int) {
                if (!*armed || !side.list)
                    return;
                *armed = false;
                for (const wchar_t* text : {L"s", L"t"}) {
                    if (side.list)
                        side.Note("  handler: AddItem(" + Quote(text) +
                                  ") = " + std::to_string(side.list->AddItem(text)));
                }
            });
            return std::string("(the second change deletes its row; the first selection change adds two rows)");
        }),
        WithHandlers([](ListBox& list, Side&) {
            list.DisableSortingForRow(5);
            return std::string("DisableSortingForRow(5)");
        }),
        On(RowsText),
        On([](ListBox& list, Side&) { return "selected " + ListText(list.SelectedItemsIndexes()); }),
    };
}

// Text into the row-button column, before its cells are painted and after:
// it is no data column.
std::vector<Step> RowButtonTextSteps()
{
    const auto setText = [](ListBox& list, Side&) {
        const bool done = list.SetItemText(0, list.GetColumnsCount(), L"t");
        return "SetItemText(0, button column, \"t\") = " + std::to_string(done) + ", GetItem " +
               Quote(list.GetItem(0, list.GetColumnsCount()));
    };
    return {
        On([](ListBox& list, Side&) {
            static const QByteArray picture = PicturePng(12, QColor(200, 40, 40));
            return "AddRowButton(picture) = " +
                   std::to_string(list.AddRowButton(Bytes(picture), picture.size(), AUILib::ImagePNG));
        }),
        On([](ListBox& list, Side&) {
            std::list<std::wstring> texts{L"a", L"b"};
            return "AddItemEx([\"a\",\"b\"]) = " + std::to_string(list.AddItemEx(texts));
        }),
        Counted(setText),
        On([](ListBox& list, Side&) {
            qobject_cast<QTableWidget*>(list.GetBaseImpl()->GetWndPtr())->grab();
            return std::string("(painted)");
        }),
        Counted(setText),
    };
}

// The row-button column taken away and put back while the table's current
// cell lies in it and no row is selected: Qt moves the current cell, and
// selects its row, from inside the removal of the column, where a handler
// that changes the rows would break the table. The selection handler does
// so once, with the action given; then the column goes and comes back,
// and the list is changed and read on.
std::vector<Step> ButtonColumnAfterHandlersSteps(int action)
{
    static const QByteArray picture = PicturePng(12, QColor(200, 40, 40));
    const auto addButton = [](ListBox& list, Side&) {
        return "AddRowButton(picture) = " +
               std::to_string(list.AddRowButton(Bytes(picture), picture.size(), AUILib::ImagePNG));
    };
    const auto currentInButtonColumn = [](ListBox& list, Side&) {
        auto* widget = qobject_cast<QTableWidget*>(list.GetBaseImpl()->GetWndPtr());
        list.ClearSel();
        widget->selectionModel()->setCurrentIndex(widget->model()->index(1, list.GetColumnsCount()),
                                                  QItemSelectionModel::NoUpdate);
        return "(current cell in the row-button column of row 1, nothing selected) selected " +
               ListText(list.SelectedItemsIndexes());
    };
    return {
        On([](ListBox& list, Side&) {
            return "SortColumn(0, SortAscending, 1) = " +
                   std::to_string(list.SortColumn(0, ListBox::SortAscending, true));
        }),
        On(addButton),
        On([](ListBox& list, Side& side) {
            std::vector<int> rows;
            for (const wchar_t* first : {L"d", L"b", L"a", L"c"}) {
                std::list<std::wstring> texts{first, std::wstring(first) + first};
                if (side.list)
                    rows.push_back(list.AddItemEx(texts));
            }
            return "4 x AddItemEx =" + Rows(rows);
        }),
        On([action](ListBox& list, Side& side) {
            auto armed = std::make_shared<bool>(false);
            list.OnRowSelectionChanged.Connect([&side, armed, action](int row) {
                if (!*armed || !side.list)
                    return;
                *armed = false;
                ListBox& l = *side.list;
                std::string did;
                switch (action) {
                case 0:
                    l.Clear();
                    did = "Clear()";
                    break;
                case 1:
                    did = "InsertItem(0, \"e\") = " + std::to_string(l.InsertItem(0, L"e"));
                    break;
                case 2:
                    did = "SortColumn(1, SortDescending, 1) = " +
                          std::to_string(l.SortColumn(1, ListBox::SortDescending, true));
                    break;
                case 3:
                    did = "SetItemText(" + std::to_string(row) + ", \"zz\") = " +
                          std::to_string(l.SetItemText(row, L"zz"));
                    break;
                case 4:
                    l.DisableSortingForRow(row);
                    did = "DisableSortingForRow(" + std::to_string(row) + ")";
                    break;
                case 5:
                    l.SetColumnSortFunc(0, side.SortFunction(0));
                    did = "SetColumnSortFunc(0, reverse text); SortColumn(0, SortAscending, 1) = " +
                          std::to_string(l.SortColumn(0, ListBox::SortAscending, true));
                    break;
                default:
                    did = "DeleteItem(" + std::to_string(row) + ") = " + std::to_string(l.DeleteItem(row));
                    break;
                }
                side.Note("  handler: " + did);
            });
            // Armed once the current cell is in place (the next step).
            side.armButtonHandler = [armed] { *armed = true; };
            return std::string("(the next selection change changes the list once)");
        }),
        On([currentInButtonColumn](ListBox& list, Side& side) {
            std::string said = currentInButtonColumn(list, side);
            side.armButtonHandler();
            return said;
        }),
        WithHandlers([](ListBox& list, Side&) {
            return "AddRowButton(none) = " + std::to_string(list.AddRowButton(nullptr, 0, AUILib::ImagePNG));
        }),
        On(RowsText),
        On(addButton),
        On([currentInButtonColumn](ListBox& list, Side& side) {
            std::string said = currentInButtonColumn(list, side);
            side.armButtonHandler();
            return said;
        }),
        WithHandlers([](ListBox& list, Side&) {
            return "AddRowButton(picture) again = " +
                   std::to_string(list.AddRowButton(Bytes(picture), picture.size(), AUILib::ImagePNG));
        }),
        On(RowsText),
        On([](ListBox& list, Side&) {
            std::list<std::wstring> texts{L"f", L"ff"};
            const int row = list.AddItemEx(texts);
            qobject_cast<QTableWidget*>(list.GetBaseImpl()->GetWndPtr())->grab();
            return "AddItemEx([\"f\",\"ff\"]) = " + std::to_string(row) + ", painted; AddRowButton(none) = " +
                   std::to_string(list.AddRowButton(nullptr, 0, AUILib::ImagePNG));
        }),
        On(RowsText),
    };
}

std::vector<ScriptedCase> ScriptedCases()
{
    const std::string inserted = "InsertRow(12, [\"\",\"x\",\"x\"], [1,2,3]) = ";
    return {
        {"insert into a sorted list", 2, kQuiet, false, InsertIntoSortedSteps(false),
         {{6, inserted + "18: row 18 [\"\",\"x\"] data 1 2, 4 change(s) reported"}}},
        {"insert into a sorted list, handlers and sort functions read", 2, kReading, true,
         InsertIntoSortedSteps(false), {}},
        {"insert into a sorted list, handlers add and delete rows", 2, kChanging, true, InsertIntoSortedSteps(false),
         {}},
        {"insert into a sorted list whose order the values decide", 2, kQuiet, false, InsertIntoSortedSteps(true),
         {}},
        {"insert into a sorted list whose order the values decide, handlers add and delete rows", 2, kChanging, true,
         InsertIntoSortedSteps(true), {}},
        {"insert at the end past rows that lack the sort column's cell", 2, kQuiet, false,
         RowsMissingTheSortCellSteps(false),
         {{4, "InsertRow(Count(), [\"\",\"zz\"], [1,2]) returns [\"\",\"zz\"] data 1 2, 4 change(s) reported"},
          {5, "pictures, edit modes, colours and checks on every row, 26 change(s) reported"}}},
        {"insert at the end past rows that lack the sort column's cell, handlers read", 2, kReading, true,
         RowsMissingTheSortCellSteps(false), {}},
        {"a handler switches sorting off and on while a row goes in", 2, kQuiet, false,
         RowsMissingTheSortCellSteps(true),
         {{4, "sorts by column -1"},
          {5, "InsertRow(Count(), [\"\",\"zz\"], [1,2]) returns [\"\",\"zz\"] data 1 2, 4 change(s) reported"}}},
        {"a handler switches sorting off and on while a row goes in, handlers read", 2, kReading, true,
         RowsMissingTheSortCellSteps(true), {}},
        {"the row-button column's cells", 2, kQuiet, false, RowButtonCellsSteps(),
         {{2, "SetItemData(0, 5) = 1, 3 change(s) reported"},
          {3, "RemoveItemData(1) = 1, 2 change(s) reported"},
          {4, "(painted) row-button cells 4"},
          {5, "SetItemData(2, 5) = 1, 3 change(s) reported"},
          {6, "RemoveItemData(3) = 1, 2 change(s) reported"},
          {7, "GetItemIndex(\"\") = -1"},
          {8, "GetItemIndex(\"D\") = 1"}}},
        {"the row-button column's cells, handlers read", 2, kReading, false, RowButtonCellsSteps(), {}},
        {"a kept table pointer", 1, kQuiet, false, KeptTableSteps(),
         {{2, "kept table: 3 rows \"b\" \"c\" \"a\""},
          {3, "AddItem(\"d\") = 3, asked again: kept table: 4 rows \"b\" \"c\" \"a\" \"d\""}}},
        {"a change handler inserts while a row goes in", 2, kQuiet, false, InsertFromChangeHandlerSteps(),
         {{3, "InsertItemEx(4, [\"m\",\"kb\"]) = 2; InsertItem(0, \"hi\") = 3"},
          {4, "Count 7, table rows 7: [\"y\",\"ky\"] [\"x\",\"kx\"] [\"m\",\"kb\"] [\"hi\"] [\"p\"] [\"q\"] [\"r\"]"},
          {5, "SetItemData(row, row) on each row = 1 1 1 1 1 1 1, 17 change(s) reported"}}},
        {"a change handler inserts while a row goes in, handlers add and delete rows", 2, kChanging, true,
         InsertFromChangeHandlerSteps(), {}},
        // The pinned row is the selected one: deleted, Qt selects the row
        // below in its place, which is reported.
        {"a row pinned while handlers delete and add rows", 2, kQuiet, false, PinWithHandlersSteps(),
         {{4, "DisableSortingForRow(5); AddItem(\"s\") = 0; AddItem(\"t\") = 0; DeleteItem(0) = 1"},
          {5, "Count 7, table rows 7: [\"t\"] [\"s\"] [\"f\",\"ff\"] [\"e\",\"ee\"] [\"d\",\"dd\"] [\"c\",\"cc\"] "
              "[\"b\",\"bb\"]"}}},
        {"a row pinned while handlers delete and add rows, handlers read", 2, kReading, true, PinWithHandlersSteps(),
         {}},
        {"the row-button column goes and comes back, a handler clears the list", 2, kQuiet, false,
         ButtonColumnAfterHandlersSteps(0),
         {{4, "(current cell in the row-button column of row 1, nothing selected) selected []"},
          {5, "AddRowButton(none) = 1"},
          {6, "Count 4, table rows 4: [\"a\",\"aa\"] [\"b\",\"bb\"] [\"c\",\"cc\"] [\"d\",\"dd\"]"},
          {9, "AddRowButton(picture) again = 1"}}},
        {"the row-button column goes and comes back, a handler inserts a row", 2, kQuiet, false,
         ButtonColumnAfterHandlersSteps(1), {}},
        {"the row-button column goes and comes back, a handler resorts", 2, kQuiet, false,
         ButtonColumnAfterHandlersSteps(2), {}},
        {"the row-button column goes and comes back, a handler sets a text", 2, kQuiet, false,
         ButtonColumnAfterHandlersSteps(3), {}},
        {"the row-button column goes and comes back, a handler pins a row", 2, kQuiet, false,
         ButtonColumnAfterHandlersSteps(4), {}},
        {"the row-button column goes and comes back, a handler changes the sort function", 2, kQuiet, false,
         ButtonColumnAfterHandlersSteps(5), {}},
        {"the row-button column goes and comes back, a handler deletes a row", 2, kQuiet, false,
         ButtonColumnAfterHandlersSteps(6), {}},
        {"text into the row-button column", 2, kQuiet, false, RowButtonTextSteps(),
         {{2, "SetItemText(0, button column, \"t\") = 0, GetItem \"\", 0 change(s) reported"},
          {4, "SetItemText(0, button column, \"t\") = 0, GetItem \"\", 0 change(s) reported"}}},
    };
}

// Plays a case on both lists.
Outcome PlayScripted(const ScriptedCase& scripted)
{
    Setup setup;
    setup.seed = 1;
    setup.columns = scripted.columns;
    setup.changed = setup.selection = scripted.handlers;
    setup.sortReads = scripted.sortReads;
    setup.script = scripted.steps;
    return Play(setup, nullptr, EnvFlag("LISTBOX_DIFF_TRACE"));
}

TEST(ListBoxDifferential, ScriptedCases)
{
    for (const ScriptedCase& scripted : ScriptedCases()) {
        SCOPED_TRACE(scripted.name);
        const Outcome outcome = PlayScripted(scripted);
        std::ostringstream calls;
        for (const std::string& call : outcome.calls)
            calls << "\n  " << call;
        EXPECT_FALSE(outcome.diverged) << outcome.what << "\ncalls:" << calls.str();
        for (const auto& [step, said] : scripted.expected) {
            const std::string prefix = "#" + std::to_string(step) + " ";
            std::string found = "(step not played)";
            for (const std::string& call : outcome.calls) {
                if (call.rfind(prefix, 0) == 0)
                    found = call;
            }
            EXPECT_EQ(found, prefix + said);
        }
    }
}

// Drawn sequences that once ended the process or made the two lists differ,
// cut down to the operations that still did (the drawing of operations is
// part of them: a change of the weights or handler mixes draws other ones).
TEST(ListBoxDifferential, FoundSequences)
{
    const struct {
        const char* what;
        std::uint64_t seed;
        std::set<size_t> keep;
        bool userKeys = false;  // drawn with keys and edits among the operations
    } found[] = {
        // The table's current cell left in the row-button column by deletes
        // and adds; AddRowButton(picture) again removes the column, Qt
        // selects the current row from inside the removal and a selection
        // handler clears the list there.
        {"a selection handler clears the list while the row-button column goes", 35051,
         {0, 2, 7, 8, 12, 13, 16, 17}},
        {"the same after 26 operations of handlers that insert, delete, resort and pin", 7054,
         {9, 10, 11, 16, 18, 20, 22, 23, 28, 36, 38, 39, 40, 41, 42, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54}},
        // EnsureVisible scrolled by the scroll range Qt last worked out from
        // the event loop: the batched list, whose rows went in at the read
        // before the click, stopped at the old end, a handler's
        // EnsureVisible at the press scrolled again and the release missed
        // the pressed row (no OnItemClicked).
        {"a click's handler scrolls to the clicked row after rows were added", 46,
         {0, 8, 10, 12, 13, 15, 16, 19, 21, 23, 24, 28, 30, 31, 32, 33, 34}},
        {"the same with a handler that deletes rows", 210,
         {0, 1, 2, 5, 6, 7, 13, 14, 18, 20, 22, 37, 38, 39, 42, 43, 46, 47, 49, 50}},
        {"the same on three columns with sort functions that read the list", 279,
         {19, 20, 24, 26, 28, 29, 31, 33, 34, 36, 37, 38, 39, 41, 42, 44, 47}},
        // The horizontal scroll bar Qt shows from the event loop made the
        // page a row shorter only later in one list.
        {"a double click after rows wide enough for a horizontal scroll bar", 2972,
         {20, 22, 23, 26, 27, 28, 30, 31, 33, 34, 35, 36, 37}},
        // At the end of the scroll range Qt put the last row at the bottom
        // of the hidden row header's viewport, sized when a horizontal bar
        // was shown in one list only: the offset, and the row under a
        // click after a handler resorted, differed.
        {"a handler resorts at a click on a list scrolled to its end", 4388,
         {0, 1, 2, 3, 5, 6, 7, 8, 12, 13, 14, 17, 18, 19, 21, 22, 23, 24}},
        {"a handler adds a row at a click on a list scrolled to its end", 8114,
         {0, 1, 5, 6, 10, 11, 14, 16, 17, 20, 21, 22, 23, 24, 26, 27, 28, 29, 30, 32}},
        // The row-button cells painting makes differ with the moment each
        // window was painted (the two share one event loop); they are no
        // content of the list.
        {"a handler drops the control of a list with a row-button column", 577,
         {1, 2, 3, 7, 8, 10, 12, 14, 15, 16, 17, 18, 25, 30, 33, 34, 41, 42, 43}},
        // PageDown moved by the page and scroll range Qt last worked out from
        // the event loop: the batched list, whose rows went in later, went
        // to another row.
        {"PageDown after rows were added and a row-button column came", 161,
         {0, 5, 6, 9, 10, 16, 17, 18, 19, 21, 29, 34}, true},
        {"PageDown, End and Shift+Down after an edit and rows of several lines", 265,
         {32, 34, 36, 38, 39, 40, 42, 45, 48, 50, 51, 52, 53, 54}, true},
        // A column fitted to its contents while the row header still held a
        // section of a row gone: Qt's measuring of the column never ended.
        {"a fitted column measured while the row header waits for its layout", 1224,
         {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
          28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54},
         true},
        // Shift+Space checked a row of a list sorted descending with two
        // pinned rows: Qt's resort of the changed row met a pinned cell in
        // its search and put the row above "ab"; the rows out of order, an
        // add was then placed apart in the batched list.
        {"a check toggled by a key in a sorted list with pinned rows", 3630,
         {0, 2, 3, 5, 10, 11, 12, 14, 17, 22, 23, 32, 33, 34, 35, 36, 43, 45, 46, 47, 48, 49, 50, 51, 52, 54, 56},
         true},
        // Reports that named another row than their subject (each list's
        // own check of the rows reports name). Qt resorted an edited row
        // before the list box heard of the change, which then named the
        // row the edited text left.
        {"a user's edit in a sorted list", 10, {10, 11, 12, 13, 15}, true},
        {"a user's edit in a list sorted by SortColumn, a change handler reads", 1, {16, 20, 29, 30, 31, 32}, true},
        // The last selection was compared with the new one by row numbers:
        // a deleted selected row was reported by the number another row
        // took.
        {"DeleteSelItems of a row selected by Shift+Down", 36, {0, 1, 2, 3}, true},
        {"selection handlers delete the row a double click selected", 59, {0, 1, 5, 6}, true},
    };
    for (const auto& sequence : found) {
        SCOPED_TRACE(sequence.what);
        const ::Setup setup = MakeSetup(sequence.seed, 60, sequence.userKeys);
        const Outcome outcome = Play(setup, &sequence.keep, EnvFlag("LISTBOX_DIFF_TRACE"));
        std::ostringstream calls;
        for (const std::string& call : outcome.calls)
            calls << "\n  " << call;
        EXPECT_FALSE(outcome.diverged) << outcome.what << "\ncalls:" << calls.str();
        EXPECT_EQ(outcome.calls.empty(), false);
    }
}

// A few drawn sequences, keys and in-place edits among them, on every run;
// many more by hand (SeedsFromEnvironment).
TEST(ListBoxDifferential, Seeds)
{
    RunSeeds(0, 40, {});
}

TEST(ListBoxDifferential, SeedsFromEnvironment)
{
    const char* value = std::getenv("LISTBOX_DIFF_SEEDS");
    if (!value || !*value)
        GTEST_SKIP() << "set LISTBOX_DIFF_SEEDS=first:count to run more seeds";
    const std::string seeds(value);
    const size_t colon = seeds.find(':');
    const std::uint64_t first = std::stoull(seeds.substr(0, colon));
    const std::uint64_t count = colon == std::string::npos ? 1 : std::stoull(seeds.substr(colon + 1));
    RunSeeds(first, count, {});
}

} // namespace

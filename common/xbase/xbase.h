// Our xBase engine: FoxPro DBF tables, FPT memo files, CDX compound indexes with named tags and
// filters, dBASE expressions and relations with a query. The operations carry the names the
// table layer has always used (d4open, f4str, i4create, ...); everything else here is ours.
//
// Ownership: a context (Code4) owns every table opened or created in it; d4close (or
// code4close / code4initUndo) frees a table. A table owns its fields, its index and its tags.
// Handles stay valid until their table is closed (an index's tags until i4close or i4create).
// Expressions and relations belong to the context until expr4free / relate4free; when their
// table closes they become empty handles that answer errors.
//
// Results: operations that move or change answer the result codes below; failures also set the
// context's error code (code4errorCode), which stays set until it is cleared.
//
// Crash safety: every write path keeps one rule (written out with the write order in d4row.cpp):
// after a crash, a full disk or a failed write at any point, a reopened table holds each row as
// it was before the operation or after it, and an index that matches the rows or reports itself
// damaged (e4index), which d4reindex or i4create repairs; never a wrong answer. A row reaches the
// table file in one write call, whole, also when rows held back in memory are written back. What
// a stopped writer left is found when the table is next opened (d4openFindings): the mark of a
// write-back it had not finished, the files it was still writing (removed once their writer, which
// holds a lock on each while it writes, has gone), a pack of an earlier engine version it had not
// finished (finished). Other programs that read the files meanwhile (a backup, another xBase
// reader) find them as consistent as the engine does: at every moment the memo file under the
// name holds every text that the table file under the name points to, and a pack writes no byte
// of the files it replaces that a row of the old table points to, so that a reader that opened
// them before the pack reads the old rows and texts to its end.
//
// Sharing between programs (and contexts of one program): a table opened exclusively shuts out
// every other open, which fails with e4open (70). A table may be opened shared by any number of
// readers and at most one writer: a second shared open that may write is refused with r4locked
// (50), and so is an exclusive open while others have the table open. A reader that uses the
// table's index (autoOpen, i4open) and a writer keep apart the same way (r4locked for whichever
// comes second), because a reader's index is read once and would not follow the writer's
// changes; readers without the index read the rows as the writer leaves them. The engine has no
// record locks: with one writer per table no two programs ever write the same row.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xbase {

class Code4;
class Data4;
class Field4;
class Tag4;
class Index4;
class Relate4;

// ---- result and error codes -------------------------------------------------------------------
inline constexpr int r4success = 0;
inline constexpr int r4found = 0;
inline constexpr int r4after = 2;     // seek: stopped on the next greater key
inline constexpr int r4eof = 3;       // past the end
inline constexpr int r4bof = 4;       // before the beginning
inline constexpr int r4unique = 20;   // a repeated key met in a unique tag (default unique error)
inline constexpr int r4uniqueContinue = 25;  // unique code of a tag: leave repeated keys out
inline constexpr int r4locked = 50;   // locked by another user
inline constexpr int r4terminate = 60;  // relation: the query could not be evaluated
inline constexpr int e4open = 70;     // the file could not be opened (missing, in use, unreadable)
inline constexpr int e4create = -20;  // the file could not be created (exists under safety, folder)
inline constexpr int e4read = -40;    // a read failed or found bad data
inline constexpr int e4write = -50;   // a write failed
inline constexpr int e4data = -60;    // the file is not a valid table, memo or index file
inline constexpr int e4index = -70;   // the index file is damaged
inline constexpr int e4memory = -80;
inline constexpr int e4fieldName = -210;  // no field of that name
inline constexpr int e4tagName = -220;    // no tag of that name
inline constexpr int e4expr = -300;       // an expression could not be parsed or evaluated
inline constexpr int e4parm = -400;       // a bad argument (null handle, no current row, ...)

// ---- field and tag lists ----------------------------------------------------------------------
struct Field4Info {
  std::string name;   // up to 10 characters; stored in upper case
  char type = 'C';    // 'C' character, 'N' numeric, 'L' logical, 'M' memo, 'D' date, 'F' float
  int len = 1;        // memo fields: 10
  int dec = 0;
};

// A tag holds, for every row that passes its filter, the key and the row number, in key order
// (and row order among equal keys). A unique tag holds only the lowest row number of each key:
// a row whose key another row holds is left out, and it takes that key's place when the holder
// leaves. A tag always holds what building it afresh from the rows would give. Key and filter
// expressions may not read memo fields.
struct Tag4Info {
  std::string name;        // up to 10 letters, digits and '_', from a letter
  std::string expression;  // dBASE key expression: character (keys of its result length), numeric,
                           // date or logical
  std::string filter;      // dBASE filter expression; empty: every row
  int unique = 0;          // 0 not unique; r4uniqueContinue or r4unique: a repeated key is left out
  bool descending = false;
};

// ---- the context ------------------------------------------------------------------------------
class Code4 {
 public:
  Code4();
  ~Code4();  // closes every table (code4initUndo)
  Code4(const Code4&) = delete;
  Code4& operator=(const Code4&) = delete;

  // Settings. Defaults are those of a freshly initialised context.
  int autoOpen = 1;          // 1: d4open opens the table's own CDX too (when header byte 28 flags it)
  int exclusive = 0;         // 1: tables are opened exclusively (locked against every other open)
  int readOnly = 0;          // 1: tables are opened read-only
  int safety = 1;            // 1: creating over an existing file fails
  int openError = 1;         // 1: a failed open is reported through the error sink
  int createError = 1;       // 1: a failed create is reported through the error sink
  int offError = 0;          // 1: the engine reports no errors at all
  int errorCode = 0;         // the last error; read and cleared by the owner
  int defaultUniqueError = r4unique;  // result of a unique tag meeting a repeated key
  int optimize = 0;          // 1: table and memo files are buffered in memory while open
  int optimizeWrite = 0;     // 1: writes are buffered too, written back on flush and close
  // The most of each table (its table and memo files) that buffering holds in memory, in bytes,
  // once the table is written: it then reads through a window of that size and holds back in
  // writes half of it, or more of it while the window holds less (an append reads nothing). A table that is only read is mapped whole (the system caches it,
  // not the program).
  int64_t optimizeMemory = int64_t(16) << 20;
  // An index's changes are written back when its table is flushed or closes (or gives back its
  // write lock, or the index closes), after the rows. An index open for writing holds at most
  // this many of its leaves in memory (about a kilobyte each) when an operation starts, and the
  // few that the operation reads or makes besides, and reads the others back from its file when
  // they are needed; read-only it is held in memory whole.
  int indexLeaves = 256;
  std::string dateFormat = "MM/DD/CCYY";

  // Where reported errors go (when openError / createError allow and offError is 0); without
  // one, a report is printed to standard error as its line (error4line).
  std::function<void(int code, const std::string& text)> errorSink;

  // Engine internals (tables of the context, named calculations); see xbase_internal.h.
  struct Impl;
  std::unique_ptr<Impl> impl;
};

// Setters answer the previous value; getters read the setting.
int code4autoOpen(Code4& c, int value);
int code4exclusive(Code4& c, int value);
int code4readOnly(Code4& c, int value);
int code4safety(Code4& c, int value);
int code4openError(Code4& c, int value);
int code4createError(Code4& c, int value);
int code4offError(Code4& c, int value);
int code4errorCode(Code4& c, int value);  // sets the error code; answers the previous one
int code4errorCode(const Code4& c);
// A report as the engine prints it when the context has no sink: "xBase error CODE: TEXT".
std::string error4line(int code, const std::string& text);
int code4defaultUniqueError(Code4& c, int value);
int code4optimize(Code4& c, int value);
int code4optimizeWrite(Code4& c, int value);
int64_t code4optimizeMemory(Code4& c, int64_t bytes);  // answers the previous limit
void code4dateFormatSet(Code4& c, const std::string& format);

int code4optAll(Code4& c);     // lock and buffer every open table of the context
int code4flush(Code4& c);      // write every changed row and buffer of every open table
int code4close(Code4& c);      // close every table
int code4unlock(Code4& c);     // release every lock the context holds
int code4initUndo(Code4& c);   // close everything and drop the named calculations

// ---- tables -----------------------------------------------------------------------------------
// The name may be given with or without ".DBF"; an existing file is found without regard to the
// letter case of its name. Null on failure, with the context's error code set: e4open when the
// table or its memo file is missing, unreadable or opened exclusively elsewhere; r4locked when
// another open's lock refuses this one (an exclusive open of a table open elsewhere, a second
// writer, a writer beside readers of the index); e4data when it is not a table. A table whose file
// holds fewer rows than its header counts opens with e4read set and only the rows it holds.
// With autoOpen, a table whose header flags a structural index opens with it; the open fails
// (e4open, e4index) when that index is missing or damaged.
Data4* d4open(Code4& c, const std::string& name);
// Creates a FoxPro table (and its FPT when a memo field is listed, and its CDX when tags are
// listed, as i4create builds it) and opens it. Null on failure (e4create under safety when one of
// the files exists). The memo file of a create of this name that was stopped before its table
// took the name (a memo file with no text beside that create's new table, left by a writer that
// has gone) is no file in the way: it goes.
Data4* d4create(Code4& c, const std::string& name, const std::vector<Field4Info>& fields,
                const std::vector<Tag4Info>& tags = {});
int d4close(Data4* d);
// What the open of a table found that an earlier writer, stopped before it had finished (killed,
// say), had left, and what it did about it.
struct Open4Findings {
  // Rows held back in memory were being written back: each row is as it was before or after the
  // change under way (the rows are written whole); the index the writer had open is marked and
  // opens damaged (e4index) until it is built again. The mark is cleared by an open that may write.
  bool interrupted = false;
  // A pack of an earlier engine version had renamed the new table but not yet its memo file: the
  // memo file that pack wrote for the table took its name now.
  bool packFinished = false;
  // Such a pack's memo file was not there (or none fitted the table's rows): the memo file is the
  // one from before that pack, and the texts it gives the table's rows may be wrong. An open that
  // may write takes that pack's mark away, so that this is found once.
  bool memoUnpaired = false;
  // Temporary files of the batch's writers that have gone (new tables, memo files and indexes,
  // and the batch's other files of the table's name, such as its listing; a writer holds a lock
  // on each while it writes), removed by an open that may write.
  int leftoversRemoved = 0;
  bool Any() const { return interrupted || packFinished || memoUnpaired || leftoversRemoved > 0; }
};
const Open4Findings& d4openFindings(Data4* d);
Code4& d4code(Data4* d);
std::string d4fileName(Data4* d);  // full path of the .DBF file

int d4numFields(Data4* d);
Field4* d4field(Data4* d, const std::string& name);  // null and e4fieldName (reported unless offError)
Field4* d4fieldJ(Data4* d, int j);                   // 1-based

// Moving in the selected tag's order (physical order when no tag is selected). A tag's filter is
// honoured: rows outside it are never visited. A skip starts from where the current row stands
// in the tag now: after its key changed, from its new place; from a row outside the tag (reached
// with d4go), from between the entries around its key. At the end d4recNo is d4recCount + 1.
int d4top(Data4* d);        // 0, or r4eof when no row
int d4bottom(Data4* d);     // 0, or r4eof when no row
int d4go(Data4* d, long recNo);  // 0; e4read for a row number outside the table
int d4skip(Data4* d, long n);    // 0 moved; r4eof / r4bof at the ends (d4eof / d4bof then true)
bool d4eof(Data4* d);
bool d4bof(Data4* d);
long d4recNo(Data4* d);     // below 1: no current row
long d4recCount(Data4* d);  // rows in the file, deleted ones included
bool d4deleted(Data4* d);

// Changing. A changed row is written when the table moves, is flushed or is closed.
int d4appendStart(Data4* d, int useMemoEntries = 0);
int d4blank(Data4* d);
// 0 appended. A unique tag never refuses a row: a repeated key is left out of the tag and the
// answer is still 0 (callers that must know seek the key first). An append of a table held alone
// whose row reached the file but whose count could not be written is taken back, as a failed
// flush takes back its own (d4flush).
int d4append(Data4* d);
int d4delete(Data4* d);   // marks the current row deleted
int d4recall(Data4* d);   // clears the mark
// Removes deleted rows, gives back the room of memo texts no row kept, and rebuilds every tag. The
// table file and then the memo file are replaced, by renames (a memo file with no room to give
// back stays); readers that have the old files open read them as they were, across any number of
// packs and changes between them. The new memo file holds its texts where the old one had room for
// them (the system gives back the room of the old texts, which the file then holds nothing in): it
// may be as long as the old one, and the next pack copies into that room. After a pack that kept
// the memo file, the next one copies only past its end (the replaced table's rows point into it).
int d4pack(Data4* d);
// Rebuilds every tag (the changed row is stored first); 0 or an error. When the table's own index
// could not be opened (damaged), builds it again from the tags its file describes.
int d4reindex(Data4* d);
// Writes the changed row and what is held back in memory to the files, and the index when rows
// changed it since it was last written (lasting: the rows reach the disk first), so that a program
// stopped after a flush leaves files whose next open finds nothing to repair. An index that may not
// match the rows after a failed write is not written: every flush and the close answer e4index
// while it is so (it stays marked, and is built again at the next open). A row write that failed
// and left the row in the file as it was leaves the index matching it. A flush that fails takes
// back the change of the current row that it stored: the row reads as it was, and the files get
// it so with the next write (what moves and appends held back before stays for the next flush).
// So does one that was to write the current row of a table held alone, appended since the last
// move: the table no longer counts it, no tag holds it, and the table stands past its last row.
int d4flush(Data4* d);
// Whether a changed row of the table could not be written as the table left it (a move, a seek or
// an append's start answers then only that it could not move, and the row's change is gone),
// since this was last asked; asking clears it. A flush or a close answers its own failures: this
// tells the owner of the table of a failed write that no answer it was given reported.
bool d4takeRowLost(Data4* d);
int d4zap(Data4* d);      // removes every row
// The row copy: fills the row being changed in `to` (usually one started with d4appendStart)
// from the current row of `from`, field by field by position up to the smaller field count: a
// memo field gets the memo text, any other the stored text (the same bytes when both columns
// have one type and width, else assigned as f4assign does). The deleted mark is not copied.
int d4copyRow(Data4* to, Data4* from);

// ---- fields -----------------------------------------------------------------------------------
std::string f4name(Field4* f);
char f4type(Field4* f);
int f4len(Field4* f);
int f4decimals(Field4* f);
std::string f4str(Field4* f);       // the stored text with its blank padding (memo: its text)
int f4assign(Field4* f, std::string_view text);  // blank-filled to the width, longer text cut
int f4assignLong(Field4* f, long value);         // right-aligned
int f4assignDouble(Field4* f, double value);     // with the field's decimals, right-aligned
int f4assignChar(Field4* f, char c);
int f4int(Field4* f);        // the text read as a number (0 when it is not one)
long f4long(Field4* f);
double f4double(Field4* f);
bool f4true(Field4* f);      // logical field: T, t, Y or y
std::string f4memoStr(Field4* f);                      // the memo text
int f4memoAssign(Field4* f, std::string_view text);    // memo text of any length
// What f4str answers, without a copy: a view of the stored bytes (memo: of the memo text). It
// stays valid until the table moves, the field is assigned or (memo) viewed again, and no longer
// than the table's buffering (code4unlock of a shared table, d4close).
std::string_view f4view(Field4* f);

// ---- index and tags ---------------------------------------------------------------------------
// The table's own (structural) CDX beside it (the table's name with ".CDX"; `name` names another
// file in its folder), found without regard to letter case. Null when there is none (e4open) or
// it is damaged or does not fit the table (e4index): a key or filter that does not parse, keys
// of another length, entries for rows the table does not hold, or changes its writer never wrote
// back. The caller then builds it anew with i4create.
Index4* i4open(Data4* d, const std::string& name = {});
// Builds the table's own CDX from a tag list and the table's rows (replacing an existing file
// only when safety is 0) and sets header byte 28. After the build the context's error code is
// defaultUniqueError when a unique tag met a repeated key (that row is left out of the tag).
// Null on failure (e4create, or e4expr for a key or filter that does not parse). An index the
// table had open is closed first; its tag handles end.
Index4* i4create(Data4* d, const std::string& name, const std::vector<Tag4Info>& tags);
int i4close(Index4* i);  // writes back and closes the index; no tag is selected then

Tag4* d4tag(Data4* d, const std::string& name);  // null and e4tagName (reported unless offError)
Tag4* d4tagDefault(Data4* d);                    // the selected tag, else the first
Tag4* d4tagNext(Data4* d, Tag4* tag);            // null: the first tag; null after the last
void d4tagSelect(Data4* d, Tag4* tag);           // null: physical order
Tag4* d4tagSelected(Data4* d);
std::string t4alias(Tag4* t);                    // the tag's name
std::string t4expr(Tag4* t);
std::string t4filter(Tag4* t);
long t4count(Tag4* t);  // the rows in the tag: what a walk of its order counts, without the walk
// The rows that pass a unique tag's filter but that the tag does not hold, as (key, row number)
// in key order: rows whose key a lower row holds, and rows that an index not matching the table
// misses. Found by a scan of the stored rows the first time (per open of the index), kept up to
// date afterwards. Empty for a tag that is not unique, and on an error (the context's error code).
std::vector<std::pair<std::string, long>> t4leftOut(Tag4* t);

// Seeks in the selected tag (the first tag when none is selected; the selection stays as it was).
// Character keys: a key shorter than the tag's key matches the stored keys it begins; a longer
// key finds nothing. Numeric and date tags read the key as a number or a CCYYMMDD date. 0 found
// (first match), r4after stopped on the next greater key, r4eof past the end (no current row).
int d4seek(Data4* d, std::string_view key);
// From the current row when its entry matches the key: the next entry, 0 when it matches too,
// r4after when not, r4eof past the end. Otherwise as d4seek.
int d4seekNext(Data4* d, std::string_view key);
int d4seekDouble(Data4* d, double key);          // numeric tags (date tags: the Julian day)
// Whether d4seek(d, key) would answer 0 and leave the table on the row it is on now: the table
// is held alone and its current row holds no change; the seek's tag is an ascending character tag
// whose cursor stands on that row's own entry; the entry matches the key and the one before it
// does not. A caller that knows this may take the current row as the one found and not seek
// (nothing is read, moved or written).
bool d4seekFindsCurrent(Data4* d, std::string_view key);

// ---- relations --------------------------------------------------------------------------------
// A relation over a master table with a query expression and no sort: rows come in the master's
// selected-tag order. The query may call named calculations. An evaluation error ends the scan
// with r4terminate (the context's error code is then e4expr), and every relate4skip answers
// r4terminate until relate4top starts again. A relation whose master closed answers e4parm.
Relate4* relate4init(Data4* master);
int relate4querySet(Relate4* r, const std::string& query);  // empty: every row; e4expr
int relate4sortSet(Relate4* r, const std::string& sort);  // only the empty sort is supported
int relate4top(Relate4* r);   // 0 on a row, r4eof at the end, an error code otherwise
int relate4skip(Relate4* r, long n);
int relate4free(Relate4* r);

// ---- expressions and named calculations -------------------------------------------------------
// Expression handles belong to the context of their table until expr4free; when the table
// closes, a handle that reads it becomes empty (it evaluates to nothing, expr4true answers
// e4parm). Named calculations over a table are dropped when it closes.
class Expr4;
// Parses an expression against a table, with the context's named calculations (null and e4expr
// on an error).
Expr4* expr4parse(Data4* d, const std::string& text);
void expr4free(Expr4* e);
// Evaluates over the table's current row.
std::string expr4str(Expr4* e);   // the result as text: numbers right-aligned, dates CCYYMMDD, T/F
double expr4double(Expr4* e);     // numbers; dates as the Julian day; logicals 1/0; texts as VAL
int expr4true(Expr4* e);          // 1 true, 0 false, below 0 an error
char expr4type(Expr4* e);         // 'C', 'N', 'L', 'D'
// Registers an expression under a name, callable as NAME() from expressions parsed later in the
// same context; the context takes the expression (the handle stays, empty, for expr4free). A
// name registered again is replaced for later parses. 0, or e4parm (a name that is not a plain
// name or is a built-in function; the handle then keeps its expression).
int code4calcCreate(Code4& c, Expr4* e, const std::string& name);
void code4calcReset(Code4& c);    // drops every named calculation

}  // namespace xbase

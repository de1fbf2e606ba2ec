/*
 * Decides whether a column value passes a filter. Match combines a criterion's own Test with its
 * AND chain and OR alternative, and the derived kinds supply Test for text, numbers, dates,
 * lookups in another recordset and distinct keys. Text criteria can also answer from stored bytes
 * through MatchStoredText, where -1 sends the caller back to the test on a field. Testing can
 * change state: the text kind keeps a folded mask and recent answers, the lookup kind moves the
 * other recordset, and the distinct kind adds to its tree.
 */
#include "database/Criteria.h"

#include <cstring>
#include <new>
#include <string_view>

#include "database/DatabaseFile.h"
#include "database/RecordsetMaster.h"
#include "foundation/Cp1250.h"

DEFINE_CLASS_RECORD(CCriteria, CObject);

CCriteria::CCriteria(int op) : m_operator(op) { StampClassRecord(); }

CCriteria::~CCriteria() = default;

// The alternative is tried whenever the first half fails, be it by this test or by the chain. With
// >= 10, chained <= 20 and alternative = 50, the value 15 passes at once, 50 passes the test,
// fails the chain and passes as the alternative, and 25 fails all the way. A chained criterion
// sees just the values that passed before it, which matters when its test keeps state.
bool CCriteria::Match(CField& value, CRecordset* recordset) {
    if (Test(value, recordset) && (!m_and || m_and->Match(value, recordset))) return true;
    return m_or && m_or->Match(value, recordset);
}

int CCriteria::MatchStoredText(const BYTE*, int) const { return -1; }

bool CCriteria::MatchesTheValueAlone() const {
    return TestsTheValueAlone() && (!m_and || m_and->MatchesTheValueAlone()) &&
           (!m_or || m_or->MatchesTheValueAlone());
}

namespace {

// Operators 0-5 on an order: c is the column value against the criterion value.
bool Holds(int op, int c) {
    switch (op) {
    case CCriteria::kLess: return c < 0;
    case CCriteria::kLessOrEqual: return c <= 0;
    case CCriteria::kGreater: return c > 0;
    case CCriteria::kGreaterOrEqual: return c >= 0;
    case CCriteria::kEqual: return c == 0;
    case CCriteria::kNotEqual: return c != 0;
    default: return false;
    }
}

// Compares instead of subtracting, so distant values cannot overflow: -2147483648 against 1 gives
// -1.
template <class T>
int Order(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

DEFINE_CLASS_RECORD(CCriteriaString, CCriteria);
DEFINE_CLASS_RECORD(CCriteriaInt, CCriteria);
DEFINE_CLASS_RECORD(CCriteriaDouble, CCriteria);
DEFINE_CLASS_RECORD(CCriteriaDate, CCriteria);
DEFINE_CLASS_RECORD(CCriteriaDateCmp, CCriteriaDate);
DEFINE_CLASS_RECORD(CCriteriaRecordset, CCriteria);
DEFINE_CLASS_RECORD(CCriteriaDistinct, CCriteria);

// ---------------------------------------------------------------------------

CCriteriaString::CCriteriaString(const wchar_t* text, int op, int, std::unique_ptr<CCriteria> orAlternative)
    : CCriteria(op), m_text(text ? text : L"") {
    StampClassRecord();
    m_or = std::move(orAlternative);
}

// Plain stored text is tried on its bytes first; -1 falls through to the text test, which knows
// the remaining operators as well.
bool CCriteriaString::Test(CField& value, CRecordset*) {
    if (value.IsPlainStoredText()) {
        const int answer = TestStoredText(value.Data(), value.Length());
        if (answer >= 0) return answer == 1;
    }
    return TestText(value.GetText());
}

int CCriteriaString::MatchStoredText(const BYTE* data, int length) const {
    // As Match: (this test and the chained one) or the alternative, each told by the bytes.
    int answer = TestStoredText(data, length);
    // Only a definite 1 goes on to the chain and only a definite 0 to the alternative, so a -1
    // from a link passes through unchanged and the whole answer stays unknown.
    if (answer == 1 && m_and) answer = m_and->MatchStoredText(data, length);
    if (answer == 0 && m_or) answer = m_or->MatchStoredText(data, length);
    return answer;
}

// The text of stored bytes is the bytes widened with the padding around them trimmed; zero bytes
// inside are left out of it, which the byte matcher leaves to the general one.
int CCriteriaString::TestStoredText(const BYTE* data, int length) const {
    const bool order = m_operator >= kLess && m_operator <= kNotEqual;
    if (m_operator != kMatches && m_operator != kNotMatches && !order) return -1;
    int first = 0, end = data ? length : 0;
    while (first < end && (data[first] == ' ' || !data[first])) ++first;
    while (end > first && (data[end - 1] == ' ' || !data[end - 1])) --end;
    if (order) return TestStoredOrder(data, first, end);
    bool match;
    // A zero left after trimming stands inside the text. The general matcher then gets the
    // untrimmed bytes and may itself answer that it cannot tell.
    if (std::memchr(data + first, 0, static_cast<size_t>(end - first))) {
        const int answer = MatchWildcardCp1250(data, length, m_text.Text());
        if (answer < 0) return -1;
        match = answer == 1;
    } else {
        // Folded once and reused for later rows, which holds because m_text does not change. These
        // mutable members are written in a const method, so two threads must not test the same
        // criterion at once.
        if (!m_maskFolded) {
            m_foldedMask = FoldWildcardMask(m_text.Text());
            m_maskFolded = true;
        }
        match = MatchFoldedMaskCp1250(data + first, data + end, m_foldedMask.c_str());
    }
    return match == (m_operator == kMatches) ? 1 : 0;
}

// The text of the bytes is a function of them alone, and so is the order's answer: it is kept.
int CCriteriaString::TestStoredOrder(const BYTE* data, int first, int end) const {
    const std::string_view bytes(reinterpret_cast<const char*>(data) + first, static_cast<size_t>(end - first));
    // A hit is right only while m_operator and m_text stay as they were when the answer was kept;
    // neither is part of the key.
    for (int k = 0; k < m_keptCount; ++k)
        if (m_kept[k].bytes == bytes) return m_kept[k].answer ? 1 : 0;
    CString text;
    wchar_t* buffer = text.GetBuffer(end - first);
    if (!buffer) return -1;
    int n = 0;
    for (int i = first; i < end; ++i)
        if (data[i]) buffer[n++] = cp1250::Widen(data[i]);
    text.ReleaseBuffer(n);
    const bool answer = TestText(text);
    // The slots form a ring: with eight kept, the ninth distinct text overwrites slot 0 and
    // m_keptNext moves to 1. Keeping is optional, so running out of memory just empties the ring
    // and the answer already worked out is still returned.
    try {
        KeptAnswer& kept = m_kept[m_keptNext];
        kept.bytes.assign(bytes);
        kept.answer = answer;
        m_keptNext = (m_keptNext + 1) % kKeptAnswers;
        if (m_keptCount < kKeptAnswers) ++m_keptCount;
    } catch (const std::bad_alloc&) {
        m_keptCount = 0;
        m_keptNext = 0;
    }
    return answer ? 1 : 0;
}

bool CCriteriaString::TestText(const CString& text) const {
    switch (m_operator) {
    case kMatches: return MatchWildcard(text.Text(), m_text.Text());
    case kNotMatches: return !MatchWildcard(text.Text(), m_text.Text());
    case kBeginsWith: return MatchMaskPrefix(text.Text(), m_text.Text());
    // The search runs the other way round here: column text AB is found in criterion text XABY.
    case kOccursIn: return m_text.Find(text.Text()) != -1;
    default: return Holds(m_operator, lstrcmpW(text.Text(), m_text.Text()));
    }
}

// ---------------------------------------------------------------------------

CCriteriaInt::CCriteriaInt(int value, int op) : CCriteria(op), m_value(value) { StampClassRecord(); }

bool CCriteriaInt::Test(CField& value, CRecordset*) { return Holds(m_operator, Order(value.GetInt(), m_value)); }

CCriteriaDouble::CCriteriaDouble(double value, int op) : CCriteria(op), m_value(value) { StampClassRecord(); }

bool CCriteriaDouble::Test(CField& value, CRecordset*) { return Holds(m_operator, Order(value.GetDouble(), m_value)); }

// ---------------------------------------------------------------------------

CCriteriaDate::CCriteriaDate(const CDateTime& date, int, int op, std::unique_ptr<CCriteria> andChained)
    : CCriteria(op), m_date(date) {
    StampClassRecord();
    // Only the day counts: the parts mask keeps year, month and day whatever the kind.
    m_date.SetKind(CDateTime::kDate);
    m_and = std::move(andChained);
}

bool CCriteriaDate::Test(CField& value, CRecordset*) { return TestDate(value); }

bool CCriteriaDate::TestDate(CField& value) {
    // The comparison runs over the criterion's parts; the column value is on the left.
    const int c = m_date.Compare(value.GetDateTime());
    // Compare has the criterion on the left, so its sign is turned round: criterion 10 March
    // against value 12 March gives c < 0, which becomes 1 and satisfies kGreater.
    return Holds(m_operator, c < 0 ? 1 : (c > 0 ? -1 : 0));
}

CCriteriaDateCmp::CCriteriaDateCmp(CRecordset* other, int op) : CCriteriaDate(CDateTime(), 0, op), m_other(other) {
    StampClassRecord();
}

bool CCriteriaDateCmp::Test(CField& value, CRecordset*) {
    if (!m_other || kDateColumn >= m_other->FieldCount()) return false;
    m_date = m_other->GetField(kDateColumn).GetDateTime();  // with its own kind and parts
    return TestDate(value);
}

// ---------------------------------------------------------------------------

CCriteriaRecordset::CCriteriaRecordset(CRecordset* other, const ColumnKey& key)
    : CCriteria(kMatches), m_other(other), m_key(key) {
    StampClassRecord();
}

CCriteriaRecordset::CCriteriaRecordset(CDatabaseFile* table, const ColumnKey& key)
    : CCriteria(kMatches), m_other(nullptr), m_key(key) {
    StampClassRecord();
    m_ownMaster = std::make_unique<CRecordsetMaster>(table);
    m_other = m_ownMaster.get();
}

// Defined here, where CRecordsetMaster is a complete type, as the unique_ptr needs to delete it.
CCriteriaRecordset::~CCriteriaRecordset() = default;

bool CCriteriaRecordset::Test(CField& value, CRecordset* recordset) {
    // Find checks the row it stands on against the filter: the lookup would move its own cursor.
    if (recordset && recordset->IsFinding()) return true;
    if (!m_other) return false;
    const CString key = value.GetText();
    switch (m_operator) {
    case kMatches: return m_other->Find(key.Text(), m_key);
    case kNotMatches: return !m_other->Find(key.Text(), m_key);
    case kLess:
    case kGreater: {
        // Before (after) every key of the other recordset: no row there orders at or beyond it.
        const bool below = m_operator == kLess;
        const int type = m_key.IsList() ? FT_TEXT : 0;
        // c is the row's key against the text. With keys 10 and 20 in a number column and kLess, 5
        // passes because both rows order after it, while 10 fails at the first row. An empty
        // recordset lets any text pass.
        for (bool on = m_other->MoveFirst(); on; on = m_other->MoveNext()) {
            int typeHere = type ? type : static_cast<int>(m_other->GetField(m_key.column).Type());
            const int c = m_other->CompareKeyWithText(m_key, key.Text(), typeHere);
            if (below ? c <= 0 : c >= 0) return false;
        }
        return true;
    }
    default: return false;
    }
}

// ---------------------------------------------------------------------------

CCriteriaDistinct::CCriteriaDistinct(int aggregate, int aggregateColumn)
    : CCriteria(aggregate), m_aggregateColumn(aggregateColumn) {
    StampClassRecord();
}

CCriteriaDistinct::~CCriteriaDistinct() { delete m_tree; }

// The first row of a key passes and starts the aggregate; later rows of that key fail but are
// still added to it. With kDistinctSum, key A with 5 on row 3 and 2 on row 7 passes row 3, rejects
// row 7 and leaves 7 in the tree. The aggregates are complete once all rows have been tested.
bool CCriteriaDistinct::Test(CField& value, CRecordset* recordset) {
    // The aggregate and the row come from the recordset being tested: the master's own
    // position may stand on another row when a cursor of it asks.
    int b = 0;
    if (m_aggregateColumn >= 0 && recordset && m_aggregateColumn < recordset->FieldCount())
        b = recordset->GetField(m_aggregateColumn).GetInt();
    else if (m_aggregateColumn < 0)
        b = value.GetInt();
    const int row = recordset ? recordset->RecordIndex() : 0;
    tagDIST_FNS* node = nullptr;
    const int added = CTree<CString, tagDIST_FNS>::Insert(m_tree, value.GetText(), &node);
    if (added < 0) return false;
    if (added == 1) {
        node->recordIndex = row;
        node->aggregate = m_operator == kDistinctCount ? 1 : b;
        return true;
    }
    // Without this a second test of the first row would be rejected as a duplicate and added
    // again.
    if (node->recordIndex == row) return true;  // the same row tested again
    switch (m_operator) {
    case kDistinctSum: node->aggregate += b; break;
    case kDistinctCount: node->aggregate += 1; break;
    case kDistinctMin: node->aggregate = b < node->aggregate ? b : node->aggregate; break;
    case kDistinctMax: node->aggregate = b > node->aggregate ? b : node->aggregate; break;
    default: break;
    }
    return false;
}

const tagDIST_FNS* CCriteriaDistinct::Lookup(const wchar_t* key) const {
    return CTree<CString, tagDIST_FNS>::Find(m_tree, CString(key ? key : L""));
}

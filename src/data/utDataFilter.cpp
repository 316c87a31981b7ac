/*
 * Turns filter text, sort text and LIKE patterns into objects and answers a data set can use on
 * its rows. A filter passes through three stages: the lexer cuts the text into tokens, the parser
 * reads them by recursive descent and resolves column names through the caller's callbacks, and
 * the resulting tree of nodes evaluates one row of values at a time. Column numbers are fixed
 * while compiling, so a tree fits rows laid out as the callbacks described them. Text that cannot
 * be read ends in EQxError during compilation, not during evaluation.
 */
#include "utDataFilter.h"

#include "platform/qxError.h"

namespace {

// Keywords have no kind of their own: and, or, is, null and the like arrive as Name, and the
// parser tells them apart by their text.
enum class TTok { End, Name, Number, Text, Date, Op, LParen, RParen, Comma };

struct TToken {
    // The default matters: Run closes the list with a default-made token, so End must stay the
    // initial kind.
    TTok Kind = TTok::End;
    // Stays empty for parentheses, commas and the end. Names keep the letter case of the source,
    // which is why IsKeyword compares without regard to case.
    QString Text; // name, literal text, operator, or keyword in upper case
    // Zero-based offset of the token's first character; Fail adds one for the reader.
    int Pos = 0;
};

// Characters from 0x80 up are accepted even when they are not letters, so full-width punctuation
// can stand in a name without brackets.
bool IsNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80;
}

// Keeps a reference to the text, so the string must outlive the lexer. Scanning state is local to
// Run, which lets the parser go on using Fail for its own errors after the scan.
class TLexer {
public:
    explicit TLexer(const QString& text) : FText(text) {}

    // Every branch either fills the token and moves i past it or throws. Digits are tested before
    // names because IsNameChar accepts digits too. For "a >= 5" the result is Name at 0, Op at 2,
    // Number at 5 and End at 6.
    QList<TToken> Run() {
        QList<TToken> tokens;
        int i = 0;
        const int n = FText.size();
        while (i < n) {
            const QChar c = FText.at(i);
            if (c.isSpace()) {
                ++i;
                continue;
            }
            TToken t;
            t.Pos = i;
            if (c == u'(' || c == u')' || c == u',') {
                t.Kind = c == u'(' ? TTok::LParen : (c == u')' ? TTok::RParen : TTok::Comma);
                ++i;
            } else if (c == u'\'' || c == u'"') {
                t.Kind = TTok::Text;
                ++i;
                bool closed = false;
                while (i < n) {
                    if (FText.at(i) == c) {
                        // Two quotes of the opening sort in a row give one character and do not
                        // close the text: 'it''s' reads as it's. The other sort of quote needs no
                        // doubling.
                        if (i + 1 < n && FText.at(i + 1) == c) {
                            t.Text += c;
                            i += 2;
                            continue;
                        }
                        closed = true;
                        ++i;
                        break;
                    }
                    t.Text += FText.at(i++);
                }
                if (!closed)
                    Fail(QStringLiteral("引号没有结束"), t.Pos);
            } else if (c == u'#') {
                t.Kind = TTok::Date;
                const int end = FText.indexOf(u'#', i + 1);
                if (end < 0)
                    Fail(QStringLiteral("日期没有以 # 结束"), i);
                t.Text = FText.mid(i + 1, end - i - 1);
                i = end + 1;
            } else if (c == u'[') {
                t.Kind = TTok::Name;
                const int end = FText.indexOf(u']', i + 1);
                if (end < 0)
                    Fail(QStringLiteral("字段名没有以 ] 结束"), i);
                // Keeps what stands between the brackets as written, blanks included. For [a b]
                // starting at 0 the closing bracket is at 4, so 4 - 0 - 1 = 3 characters are
                // taken.
                t.Text = FText.mid(i + 1, end - i - 1);
                i = end + 1;
            } else if (c.isDigit() || (c == u'.' && i + 1 < n && FText.at(i + 1).isDigit())) {
                t.Kind = TTok::Number;
                int j = i;
                // Points are not counted here. "1.2.3" becomes one token, and ParseOperand refuses
                // it when the conversion to double fails.
                while (j < n && (FText.at(j).isDigit() || FText.at(j) == u'.'))
                    ++j;
                if (j < n && (FText.at(j) == u'e' || FText.at(j) == u'E')) {
                    int k = j + 1;
                    if (k < n && (FText.at(k) == u'+' || FText.at(k) == u'-'))
                        ++k;
                    // The exponent is taken only when a digit follows, so "1e5" is one number
                    // while "1e" gives the number 1 and then the name e.
                    if (k < n && FText.at(k).isDigit()) {
                        j = k;
                        while (j < n && FText.at(j).isDigit())
                            ++j;
                    }
                }
                t.Text = FText.mid(i, j - i);
                i = j;
            } else if (c == u'<' || c == u'>' || c == u'=' || c == u'!') {
                t.Kind = TTok::Op;
                QString op(c);
                if (i + 1 < n) {
                    const QChar d = FText.at(i + 1);
                    if ((c == u'<' && (d == u'>' || d == u'=')) || (c == u'>' && d == u'=') ||
                        (c == u'!' && d == u'='))
                        op += d;
                }
                if (op == QLatin1String("!"))
                    Fail(QStringLiteral("无法识别的运算符 !"), i);
                // Both spellings of "not equal" leave as <>, so the parser and TCompare need to
                // know one form.
                if (op == QLatin1String("!="))
                    t.Text = QStringLiteral("<>");
                else
                    t.Text = op;
                i += int(op.size());
            } else if (c == u'-' || c == u'+') {
                // A sign belongs to the number that follows.
                int j = i + 1;
                // The grammar has no arithmetic, so a sign can only start a number. Blanks after
                // it are dropped, as is a plus: "- 5" becomes "-5" and "+5" becomes "5".
                while (j < n && FText.at(j).isSpace())
                    ++j;
                if (j < n && (FText.at(j).isDigit() || FText.at(j) == u'.')) {
                    int k = j;
                    while (k < n && (FText.at(k).isDigit() || FText.at(k) == u'.'))
                        ++k;
                    t.Kind = TTok::Number;
                    t.Text = (c == u'-' ? QStringLiteral("-") : QString()) + FText.mid(j, k - j);
                    i = k;
                } else {
                    Fail(QStringLiteral("无法识别的字符 %1").arg(c), i);
                }
            } else if (IsNameChar(c)) {
                t.Kind = TTok::Name;
                int j = i;
                // A point may stand inside a name but not start one, so "t.a" is a single name
                // handed whole to columnIndex.
                while (j < n && (IsNameChar(FText.at(j)) || FText.at(j) == u'.'))
                    ++j;
                t.Text = FText.mid(i, j - i);
                i = j;
            } else {
                Fail(QStringLiteral("无法识别的字符 %1").arg(c), i);
            }
            tokens << t;
        }
        // The End token gives the parser something to look at after the last real token, and its
        // position lets an error at the end of the text point just past the last character.
        TToken end;
        end.Pos = n;
        tokens << end;
        return tokens;
    }

    // Being noreturn, it lets callers leave out a return after it, as the default case of
    // ParseOperand does.
    [[noreturn]] void Fail(const QString& why, int pos) {
        throw EQxError(
            QStringLiteral("过滤条件 \"%1\" 有误（位置 %2）：%3").arg(FText).arg(pos + 1).arg(why));
    }

private:
    const QString& FText;
};

// ---- expression nodes ------------------------------------------------------

class TOr : public TFilterExpr {
public:
    TOr(std::unique_ptr<TFilterExpr> a, std::unique_ptr<TFilterExpr> b) : A(std::move(a)), B(std::move(b)) {}
    // The right side is not evaluated once the left side is true.
    bool Evaluate(const QVector<QVariant>& row) const override {
        return A->Evaluate(row) || B->Evaluate(row);
    }
    std::unique_ptr<TFilterExpr> A, B;
};

// Both sides must hold; a false left side ends the evaluation without looking at the right one.
class TAnd : public TFilterExpr {
public:
    TAnd(std::unique_ptr<TFilterExpr> a, std::unique_ptr<TFilterExpr> b) : A(std::move(a)), B(std::move(b)) {}
    bool Evaluate(const QVector<QVariant>& row) const override {
        return A->Evaluate(row) && B->Evaluate(row);
    }
    std::unique_ptr<TFilterExpr> A, B;
};

// Logic here has two values, unlike SQL's three. In a row where a is null, "a = 1" is false, and
// therefore "not a = 1" is true.
class TNot : public TFilterExpr {
public:
    explicit TNot(std::unique_ptr<TFilterExpr> a) : A(std::move(a)) {}
    bool Evaluate(const QVector<QVariant>& row) const override { return !A->Evaluate(row); }
    std::unique_ptr<TFilterExpr> A;
};

// Serves the empty filter and null tests on literals, whose answers are known while compiling.
class TConst : public TFilterExpr {
public:
    explicit TConst(bool v) : V(v) {}
    bool Evaluate(const QVector<QVariant>&) const override { return V; }
    bool V;
};

bool IsNullValue(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// An operand: a column (Column >= 0) or a literal.
struct TOperand {
    // With -1 and an invalid variant as defaults, a freshly made operand is the null literal;
    // ParseOperand returns one for the word null.
    int Column = -1;
    QVariant Literal;
    // Gives a reference into the row or into this operand, so both must outlive its use. The row
    // must have at least Column + 1 values.
    const QVariant& Get(const QVector<QVariant>& row) const { return Column >= 0 ? row.at(Column) : Literal; }
};

// A null on either side makes the comparison false whatever the operator, so a row with a null a
// does not match "a <> 1" either.
class TCompare : public TFilterExpr {
public:
    TOperand L, R;
    QString Op;
    bool Evaluate(const QVector<QVariant>& row) const override {
        const QVariant& a = L.Get(row);
        const QVariant& b = R.Get(row);
        if (IsNullValue(a) || IsNullValue(b))
            return false;
        const int c = CompareValues(a, b);
        if (Op == QLatin1String("="))
            return c == 0;
        if (Op == QLatin1String("<>"))
            return c != 0;
        if (Op == QLatin1String("<"))
            return c < 0;
        if (Op == QLatin1String(">"))
            return c > 0;
        if (Op == QLatin1String("<="))
            return c <= 0;
        // Only ">=" is left here, because the lexer produces no operators beyond the six.
        return c >= 0;
    }
};

class TIsNull : public TFilterExpr {
public:
    int Column = -1;
    bool Negate = false;
    bool Evaluate(const QVector<QVariant>& row) const override {
        // Comparing with Negate flips the answer: a null value gives true for IS NULL and false
        // for IS NOT NULL.
        return IsNullValue(row.at(Column)) != Negate;
    }
};

// A null value fails both LIKE and NOT LIKE, because it is turned away before Negate is applied.
class TLike : public TFilterExpr {
public:
    int Column = -1;
    QString Pattern;
    bool Negate = false;
    bool Evaluate(const QVector<QVariant>& row) const override {
        const QVariant& v = row.at(Column);
        if (IsNullValue(v))
            return false;
        return LikeMatch(v.toString(), Pattern) != Negate;
    }
};

// As with LIKE, a null column value matches neither IN nor NOT IN.
class TIn : public TFilterExpr {
public:
    int Column = -1;
    QVariantList Values;
    bool Negate = false;
    bool Evaluate(const QVector<QVariant>& row) const override {
        const QVariant& v = row.at(Column);
        if (IsNullValue(v))
            return false;
        bool found = false;
        // Nulls in the list are passed over. The value 2 therefore still matches "not in (1,
        // null)", where SQL would give no match.
        for (const QVariant& x : Values)
            if (!IsNullValue(x) && CompareValues(v, x) == 0) {
                found = true;
                break;
            }
        return found != Negate;
    }
};

// ---- parser ----------------------------------------------------------------

class TParser {
public:
    // Scans the whole text at once, so lexical errors are thrown from here. The text and both
    // callbacks are held by reference and must outlive the parser, which Compile ensures by
    // keeping it local.
    TParser(const QString& text, const std::function<int(const QString&)>& columnIndex,
            const std::function<TFieldKind(int)>& columnKind)
        : FText(text), FLexer(text), FColumnIndex(columnIndex), FColumnKind(columnKind) {
        FTokens = FLexer.Run();
    }

    // Whatever is left after a complete expression is an error: "a = 1 b" stops at b instead of
    // ignoring it.
    std::unique_ptr<TFilterExpr> Parse() {
        auto e = ParseOr();
        if (Peek().Kind != TTok::End)
            FLexer.Fail(QStringLiteral("多余的内容 \"%1\"").arg(FText.mid(Peek().Pos)), Peek().Pos);
        return e;
    }

private:
    const TToken& Peek() const { return FTokens.at(FPos); }
    TToken Take() { return FTokens.at(FPos++); }
    // Only Name tokens qualify, so the quoted text 'null' remains ordinary text.
    bool IsKeyword(const TToken& t, const char* word) const {
        return t.Kind == TTok::Name && t.Text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    // Moves on only when the word matches, so optional words can be tried without stepping back.
    bool AcceptKeyword(const char* word) {
        if (IsKeyword(Peek(), word)) {
            ++FPos;
            return true;
        }
        return false;
    }

    // Lowest level of precedence: its parts come from ParseAnd, so "a=1 or b=2 and c=3" is read as
    // a=1 or (b=2 and c=3). Chains group from the left.
    std::unique_ptr<TFilterExpr> ParseOr() {
        auto left = ParseAnd();
        while (AcceptKeyword("or"))
            left = std::make_unique<TOr>(std::move(left), ParseAnd());
        return left;
    }

    std::unique_ptr<TFilterExpr> ParseAnd() {
        auto left = ParseUnary();
        while (AcceptKeyword("and"))
            left = std::make_unique<TAnd>(std::move(left), ParseUnary());
        return left;
    }

    // "not" covers just the next condition or parenthesis: "not a=1 and b=2" means (not a=1) and
    // b=2. Calling itself allows repeated "not".
    std::unique_ptr<TFilterExpr> ParseUnary() {
        if (AcceptKeyword("not"))
            return std::make_unique<TNot>(ParseUnary());
        if (Peek().Kind == TTok::LParen) {
            // "(" may open a sub-expression.
            ++FPos;
            // Parentheses hold conditions, not operands, so "(a) = 1" is refused because no
            // operator follows a inside them.
            auto e = ParseOr();
            if (Peek().Kind != TTok::RParen)
                FLexer.Fail(QStringLiteral("缺少 )"), Peek().Pos);
            ++FPos;
            return e;
        }
        return ParseCondition();
    }

    // An unknown name is reported by name, without a position, so the message differs from those
    // of Fail.
    int Column(const TToken& t) {
        const int index = FColumnIndex(t.Text);
        if (index < 0)
            throw EQxError(QStringLiteral("过滤条件 \"%1\" 中的字段 \"%2\" 不存在").arg(FText, t.Text));
        return index;
    }

    // Consumes exactly one token. The words null, true and false are tested before the name is
    // looked up as a column.
    TOperand ParseOperand() {
        const TToken t = Take();
        TOperand o;
        switch (t.Kind) {
        case TTok::Name:
            if (IsKeyword(t, "null"))
                return o; // null literal
            if (IsKeyword(t, "true")) {
                o.Literal = true;
                return o;
            }
            if (IsKeyword(t, "false")) {
                o.Literal = false;
                return o;
            }
            o.Column = Column(t);
            return o;
        case TTok::Number: {
            bool ok = false;
            const qlonglong i = t.Text.toLongLong(&ok);
            if (ok) {
                o.Literal = i;
                return o;
            }
            const double d = t.Text.toDouble(&ok);
            if (!ok)
                FLexer.Fail(QStringLiteral("\"%1\" 不是数字").arg(t.Text), t.Pos);
            o.Literal = d;
            return o;
        }
        case TTok::Text:
            o.Literal = t.Text;
            return o;
        case TTok::Date: {
            // Converting here reports a bad date once, with its position, before a row is looked
            // at.
            QVariant d;
            if (!ConvertToKind(t.Text, TFieldKind::DateTime, d))
                FLexer.Fail(QStringLiteral("\"%1\" 不是日期").arg(t.Text), t.Pos);
            o.Literal = d;
            return o;
        }
        // Text that breaks off after an operator, such as "a =", arrives here with the End token.
        default:
            FLexer.Fail(QStringLiteral("此处需要字段名或值"), t.Pos);
        }
    }

    // A literal compared with a column takes the column's kind when it can.
    void Coerce(TOperand& literal, const TOperand& column) {
        // Needs one column and one non-null literal; two columns or two literals are left as they
        // are.
        if (column.Column < 0 || literal.Column >= 0 || IsNullValue(literal.Literal))
            return;
        const TFieldKind kind = FColumnKind(column.Column);
        if (IsTextKind(kind) || kind == TFieldKind::Unknown)
            return;
        // Converting once here spares doing so per row. When conversion fails or gives null, the
        // literal stays as written and CompareValues receives it in that form.
        QVariant converted;
        if (ConvertToKind(literal.Literal, kind, converted) && !IsNullValue(converted))
            literal.Literal = converted;
    }

    std::unique_ptr<TFilterExpr> ParseCondition() {
        // Kept because ParseOperand moves past the token, while later errors and the test for a
        // leading null still need it.
        const TToken first = Peek();
        TOperand left = ParseOperand();
        // column IS [NOT] NULL
        if (AcceptKeyword("is")) {
            const bool negate = AcceptKeyword("not");
            if (!AcceptKeyword("null"))
                FLexer.Fail(QStringLiteral("IS 之后需要 NULL"), Peek().Pos);
            // A literal needs no row: "5 is null" becomes constant false and "5 is not null"
            // constant true.
            if (left.Column < 0)
                return std::make_unique<TConst>(IsNullValue(left.Literal) != negate);
            auto e = std::make_unique<TIsNull>();
            e->Column = left.Column;
            e->Negate = negate;
            return e;
        }
        bool negate = false;
        // Looks two tokens ahead so that "not" is consumed only before LIKE or IN. Reading FPos +
        // 1 is within the list, since a Name token is followed at least by End.
        if (IsKeyword(Peek(), "not") &&
            (IsKeyword(FTokens.at(FPos + 1), "like") || IsKeyword(FTokens.at(FPos + 1), "in"))) {
            ++FPos;
            negate = true;
        }
        if (AcceptKeyword("like")) {
            if (left.Column < 0)
                FLexer.Fail(QStringLiteral("LIKE 之前需要字段名"), first.Pos);
            const TToken p = Take();
            if (p.Kind != TTok::Text)
                FLexer.Fail(QStringLiteral("LIKE 之后需要带引号的文本"), p.Pos);
            auto e = std::make_unique<TLike>();
            e->Column = left.Column;
            e->Pattern = p.Text;
            e->Negate = negate;
            return e;
        }
        if (AcceptKeyword("in")) {
            if (left.Column < 0)
                FLexer.Fail(QStringLiteral("IN 之前需要字段名"), first.Pos);
            if (Take().Kind != TTok::LParen)
                FLexer.Fail(QStringLiteral("IN 之后需要 ("), Peek().Pos);
            auto e = std::make_unique<TIn>();
            e->Column = left.Column;
            e->Negate = negate;
            // A value must come first in every round, so both "in ()" and a comma before the
            // closing parenthesis fail in ParseOperand.
            while (true) {
                TOperand v = ParseOperand();
                if (v.Column >= 0)
                    FLexer.Fail(QStringLiteral("IN 列表中只能是值"), Peek().Pos);
                // Gives list values the column's kind, as for the plain comparisons below.
                Coerce(v, left);
                e->Values << v.Literal;
                const TToken sep = Take();
                if (sep.Kind == TTok::RParen)
                    break;
                if (sep.Kind != TTok::Comma)
                    FLexer.Fail(QStringLiteral("IN 列表中需要 , 或 )"), sep.Pos);
            }
            return e;
        }
        const TToken op = Take();
        if (op.Kind != TTok::Op)
            FLexer.Fail(QStringLiteral("此处需要比较运算符"), op.Pos);
        const bool rightIsNull = IsKeyword(Peek(), "null");
        TOperand right = ParseOperand();
        // "= null" and "<> null" test for null, as the program's filters use them.
        const bool leftNull = IsKeyword(first, "null");
        // Works with null on either side; col is the other operand. The ordering operators are
        // left to TCompare, where a null makes them false.
        if ((rightIsNull || leftNull) && (op.Text == QLatin1String("=") || op.Text == QLatin1String("<>"))) {
            const TOperand& col = rightIsNull ? left : right;
            // Two literals are decided at once: "null = null" gives true == true, hence true; "5
            // <> null" gives false == false, also true.
            if (col.Column < 0)
                return std::make_unique<TConst>((op.Text == QLatin1String("=")) ==
                                                (IsNullValue(col.Literal)));
            auto e = std::make_unique<TIsNull>();
            e->Column = col.Column;
            e->Negate = op.Text == QLatin1String("<>");
            return e;
        }
        // At most one of the two calls changes something, because Coerce needs a literal facing a
        // column.
        Coerce(right, left);
        Coerce(left, right);
        auto e = std::make_unique<TCompare>();
        e->L = left;
        e->R = right;
        e->Op = op.Text;
        return e;
    }

    const QString& FText;
    TLexer FLexer;
    const std::function<int(const QString&)>& FColumnIndex;
    const std::function<TFieldKind(int)>& FColumnKind;
    QList<TToken> FTokens;
    int FPos = 0;
};

} // namespace

std::unique_ptr<TFilterExpr> TFilterExpr::Compile(const QString& text,
                                                  const std::function<int(const QString&)>& columnIndex,
                                                  const std::function<TFieldKind(int)>& columnKind) {
    // Blank text means no filter, so each row passes.
    if (text.trimmed().isEmpty())
        return std::make_unique<TConst>(true);
    TParser parser(text, columnIndex, columnKind);
    return parser.Parse();
}

// Keys come out in the order of the text, and blank parts are skipped: "a,,b" gives two keys and
// empty text gives none.
std::vector<TSortKey> ParseSortText(const QString& text,
                                    const std::function<int(const QString&)>& columnIndex) {
    std::vector<TSortKey> keys;
    for (const QString& rawPart : text.split(u',', Qt::SkipEmptyParts)) {
        QString part = rawPart.trimmed();
        if (part.isEmpty())
            continue;
        TSortKey key;
        QString name = part;
        const int space = part.lastIndexOf(u' ');
        // A part ending in a bracket has no direction, so "[a desc]" is wholly a name. In "[a b]
        // desc" the last blank is at 5, which leaves "[a b]" and a descending key. An unknown last
        // word stays part of the name.
        if (space > 0 && !part.endsWith(u']')) {
            const QString dir = part.mid(space + 1).trimmed().toUpper();
            if (dir == QLatin1String("ASC") || dir == QLatin1String("ASCENDING")) {
                name = part.left(space).trimmed();
            } else if (dir == QLatin1String("DESC") || dir == QLatin1String("DESCENDING")) {
                name = part.left(space).trimmed();
                key.Descending = true;
            }
        }
        if (name.startsWith(u'[') && name.endsWith(u']'))
            name = name.mid(1, name.size() - 2);
        key.Column = columnIndex(name);
        if (key.Column < 0)
            throw EQxError(QStringLiteral("排序字段 \"%1\" 不存在").arg(name));
        keys.push_back(key);
    }
    return keys;
}

// star is the place of the last wildcard run in the pattern, mark the text position up to which
// that run reaches. For "abcbd" and "a%bd", the first b matches but c is not d, so mark moves from
// 1 to 2 and then 3, where "bd" fits.
bool LikeMatch(const QString& text, const QString& pattern) {
    // Iterative wildcard match with backtracking on the last "any run".
    const QString t = text.toCaseFolded();
    const QString p = pattern.toCaseFolded();
    int ti = 0;
    int pi = 0;
    int star = -1;
    int mark = 0;
    while (ti < t.size()) {
        if (pi < p.size() && (p.at(pi) == u'_' || p.at(pi) == u'?' || p.at(pi) == t.at(ti))) {
            ++ti;
            ++pi;
        } else if (pi < p.size() && (p.at(pi) == u'%' || p.at(pi) == u'*')) {
            star = pi++;
            mark = ti;
        } else if (star >= 0) {
            // Lets the last run take one more character and tries the rest of the pattern again.
            // Earlier runs need no second try, as they already ended at the earliest fitting
            // place.
            pi = star + 1;
            ti = ++mark;
        } else {
            return false;
        }
    }
    // Runs left over at the end can match nothing, so "ab" fits "ab%"; it does not fit "ab_",
    // which still wants a character.
    while (pi < p.size() && (p.at(pi) == u'%' || p.at(pi) == u'*'))
        ++pi;
    return pi == p.size();
}

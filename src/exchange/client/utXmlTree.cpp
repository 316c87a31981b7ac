#include "utXmlTree.h"

#include <QXmlStreamReader>

#include <array>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr int kMaxDepth = 256;
constexpr qint64 kMaxElements = 1000000;

// The stream reader takes a document apart one character at a time and collects
// character data the same way: on a chunk of an upload (a megabyte and more of Base64
// text in one element) that is nearly all of the time spent on a request. Long runs
// of plain Base64 text between two tags are therefore taken out before the reader
// sees the document and given to their element directly: such a run holds nothing
// the reader would change (no markup, no reference, no carriage return to
// normalise), so the element's text is the same either way, and the reader still
// checks every piece of markup around it.
constexpr qsizetype kLongText = 16384;

struct TLongText {
    qint64 AfterTag; // the run follows this many start and end tags
    qsizetype From;  // where it stands in the document
    qsizetype Length;
};

// Base64 characters, spaces, line feeds and tabs.
bool IsPlainTextByte(uchar c) {
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> t{};
        for (int c = 'A'; c <= 'Z'; ++c)
            t[c] = true;
        for (int c = 'a'; c <= 'z'; ++c)
            t[c] = true;
        for (int c = '0'; c <= '9'; ++c)
            t[c] = true;
        for (const char c : {'+', '/', '=', ' ', '\n', '\t'})
            t[uchar(c)] = true;
        return t;
    }();
    return table[c];
}

// Whether every byte of a run is plain. This looks at every byte of a chunk, so where
// the processor has SSE2 it takes sixteen bytes at a time, without a branch per byte.
bool IsPlainText(const char* p, qsizetype n) {
    qsizetype k = 0;
#ifdef __SSE2__
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const __m128i a = _mm_set1_epi8('a'), slash = _mm_set1_epi8('/');
    const __m128i letters = _mm_set1_epi8(25), digits = _mm_set1_epi8(10); // '/' and '0'..'9'
    const __m128i plus = _mm_set1_epi8('+'), equals = _mm_set1_epi8('='), space = _mm_set1_epi8(' ');
    const __m128i lf = _mm_set1_epi8('\n'), tab = _mm_set1_epi8('\t');
    auto below = [](__m128i x, __m128i limit) { // x <= limit, unsigned
        return _mm_cmpeq_epi8(_mm_min_epu8(x, limit), x);
    };
    for (; k + 16 <= n; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
        __m128i plain = below(_mm_sub_epi8(_mm_or_si128(v, caseBit), a), letters);
        plain = _mm_or_si128(plain, below(_mm_sub_epi8(v, slash), digits));
        plain = _mm_or_si128(plain, _mm_or_si128(_mm_cmpeq_epi8(v, plus), _mm_cmpeq_epi8(v, equals)));
        plain = _mm_or_si128(plain, _mm_or_si128(_mm_cmpeq_epi8(v, space), _mm_cmpeq_epi8(v, lf)));
        plain = _mm_or_si128(plain, _mm_cmpeq_epi8(v, tab));
        if (_mm_movemask_epi8(plain) != 0xFFFF)
            return false;
    }
#endif
    for (; k < n; ++k)
        if (!IsPlainTextByte(uchar(p[k])))
            return false;
    return true;
}

qsizetype Find(const QByteArray& bytes, const char* what, qsizetype from) {
    return bytes.indexOf(what, from);
}

// Finds the long runs of a UTF-8 document and the document without them. False (and
// the document is read as it stands) when there is none, or when the document holds
// anything this coarse look does not follow: another encoding, a document type
// declaration, unterminated markup. The reader then judges it on its own.
bool CutLongTexts(const QByteArray& bytes, QByteArray& rest, std::vector<TLongText>& cuts) {
    const qsizetype n = bytes.size();
    if (n < kLongText)
        return false;
    const char* p = bytes.constData();
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (i >= n || p[i] != '<')
        return false;
    if (QByteArrayView(p + i, n - i).startsWith("<?xml")) {
        const qsizetype end = Find(bytes, "?>", i);
        if (end < 0)
            return false;
        const QByteArray declaration = bytes.sliced(i, end - i).toLower();
        if (declaration.contains("encoding") && !declaration.contains("\"utf-8\"") &&
            !declaration.contains("'utf-8'"))
            return false;
    }
    qint64 tags = 0;
    int depth = 0;
    bool afterTag = false; // the last markup was a start or end tag
    while (i < n) {
        if (p[i] != '<') {
            const void* next = std::memchr(p + i, '<', size_t(n - i));
            const qsizetype end = next ? static_cast<const char*>(next) - p : n;
            // Only a run between two tags: then it is all the text between them and
            // its place among the element's other text is never in doubt.
            if (afterTag && depth > 0 && end + 1 < n && end - i >= kLongText && p[end + 1] != '!' &&
                p[end + 1] != '?') {
                if (IsPlainText(p + i, end - i))
                    cuts.push_back({tags, i, end - i});
            }
            i = end;
            continue;
        }
        const QByteArrayView at(p + i, n - i);
        qsizetype end = -1;
        afterTag = false;
        if (at.startsWith("<!--")) {
            end = Find(bytes, "-->", i + 4);
            end = end < 0 ? -1 : end + 3;
        } else if (at.startsWith("<![CDATA[")) {
            end = Find(bytes, "]]>", i + 9);
            end = end < 0 ? -1 : end + 3;
        } else if (at.startsWith("<!")) {
            return false;
        } else if (at.startsWith("<?")) {
            end = Find(bytes, "?>", i + 2);
            end = end < 0 ? -1 : end + 2;
        } else {
            // A start or end tag; a '>' inside a quoted attribute value does not end it.
            char quote = 0;
            for (qsizetype k = i + 1; k < n; ++k) {
                if (quote) {
                    if (p[k] == quote)
                        quote = 0;
                } else if (p[k] == '"' || p[k] == '\'') {
                    quote = p[k];
                } else if (p[k] == '>') {
                    end = k + 1;
                    break;
                }
            }
            if (end > 0) {
                afterTag = true;
                if (p[i + 1] == '/') {
                    ++tags;
                    --depth;
                } else if (p[end - 2] == '/') {
                    tags += 2;
                } else {
                    ++tags;
                    ++depth;
                }
            }
        }
        if (end < 0)
            return false;
        i = end;
    }
    if (cuts.empty())
        return false;
    rest.reserve(n);
    qsizetype from = 0;
    for (const TLongText& cut : cuts) {
        rest.append(p + from, cut.From - from);
        from = cut.From + cut.Length;
    }
    rest.append(p + from, n - from);
    return true;
}

std::unique_ptr<TXmlElement> Parse(QXmlStreamReader& reader, QString* error, const char* source = nullptr,
                                   const std::vector<TLongText>& cuts = {}) {
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return std::unique_ptr<TXmlElement>();
    };
    std::unique_ptr<TXmlElement> root;
    TXmlElement* current = nullptr;
    int depth = 0;
    qint64 count = 0;
    qint64 tags = 0;
    auto nextCut = cuts.begin();
    // A run taken out goes to the element open after its tag.
    auto takeCuts = [&] {
        ++tags;
        for (; nextCut != cuts.end() && nextCut->AfterTag == tags; ++nextCut)
            if (current)
                current->AppendAsciiText(QByteArrayView(source + nextCut->From, nextCut->Length));
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            return fail(QStringLiteral("document type declarations are not accepted"));
        case QXmlStreamReader::EntityReference:
            return fail(QStringLiteral("entity references are not accepted"));
        case QXmlStreamReader::StartElement: {
            if (++depth > kMaxDepth)
                return fail(QStringLiteral("elements nested deeper than %1 levels").arg(kMaxDepth));
            if (++count > kMaxElements)
                return fail(QStringLiteral("more than %1 elements").arg(kMaxElements));
            auto element = std::make_unique<TXmlElement>();
            element->Name = reader.name().toString();
            element->Namespace = reader.namespaceUri().toString();
            const QXmlStreamAttributes attributes = reader.attributes();
            element->Attributes.reserve(attributes.size());
            for (const QXmlStreamAttribute& a : attributes)
                element->Attributes.append({a.name().toString(), a.value().toString()});
            TXmlElement* raw = element.get();
            if (!current) {
                root = std::move(element);
            } else {
                raw->Parent = current;
                current->Children.push_back(std::move(element));
            }
            current = raw;
            takeCuts();
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            current = current ? current->Parent : nullptr;
            takeCuts();
            break;
        case QXmlStreamReader::Characters:
            if (current)
                current->AppendText(reader.text());
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return fail(QStringLiteral("%1 (line %2, column %3)")
                        .arg(reader.errorString())
                        .arg(reader.lineNumber())
                        .arg(reader.columnNumber()));
    if (!root)
        return fail(QStringLiteral("no root element"));
    return root;
}

void Collect(const TXmlElement* element, const QString& name, QList<const TXmlElement*>& out) {
    // An explicit stack: a deep document must not exhaust the call stack here either.
    std::vector<const TXmlElement*> stack{element};
    while (!stack.empty()) {
        const TXmlElement* e = stack.back();
        stack.pop_back();
        if (e->Name == name)
            out.append(e);
        for (auto it = e->Children.rbegin(); it != e->Children.rend(); ++it)
            stack.push_back(it->get());
    }
}

} // namespace

QString TXmlElement::Text() const {
    return FAsciiText ? QString::fromLatin1(FAscii) : FText;
}

void TXmlElement::AppendText(QStringView text) {
    if (text.isEmpty())
        return;
    if (FAsciiText) {
        FText = QString::fromLatin1(FAscii);
        FAscii.clear();
        FAsciiText = false;
    }
    FText += text;
}

void TXmlElement::AppendAsciiText(QByteArrayView text) {
    if (text.isEmpty())
        return;
    if (FAsciiText || FText.isEmpty()) {
        FAscii += text;
        FAsciiText = true;
    } else {
        FText += QLatin1String(text.data(), text.size());
    }
}

bool TXmlElement::HasAttribute(const QString& name) const {
    for (const auto& a : Attributes)
        if (a.first == name)
            return true;
    return false;
}

QString TXmlElement::Attribute(const QString& name, const QString& defaultValue) const {
    for (const auto& a : Attributes)
        if (a.first == name)
            return a.second;
    return defaultValue;
}

const TXmlElement* TXmlElement::FirstChild(const QString& name) const {
    for (const auto& child : Children)
        if (child->Name == name)
            return child.get();
    return nullptr;
}

QList<const TXmlElement*> TXmlElement::Descendants(const QString& name) const {
    QList<const TXmlElement*> out;
    Collect(this, name, out);
    return out;
}

const TXmlElement* TXmlElement::SelectFirst(const QString& parent, const QString& child) const {
    for (const TXmlElement* e : Descendants(child))
        if (e->Parent && e->Parent->Name == parent)
            return e;
    return nullptr;
}

QList<const TXmlElement*> TXmlElement::ChildElements() const {
    QList<const TXmlElement*> out;
    out.reserve(qsizetype(Children.size()));
    for (const auto& child : Children)
        out.append(child.get());
    return out;
}

std::unique_ptr<TXmlElement> ParseXml(const QByteArray& bytes, QString* error) {
    QByteArray rest;
    std::vector<TLongText> cuts;
    if (CutLongTexts(bytes, rest, cuts)) {
        QXmlStreamReader reader(rest);
        return Parse(reader, error, bytes.constData(), cuts);
    }
    QXmlStreamReader reader(bytes);
    return Parse(reader, error);
}

std::unique_ptr<TXmlElement> ParseXml(const QString& text, QString* error) {
    QXmlStreamReader reader(text);
    return Parse(reader, error);
}

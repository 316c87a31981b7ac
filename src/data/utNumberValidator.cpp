#include "utNumberValidator.h"

#include "data/utDataField.h"

TNumberValidator::TNumberValidator(bool decimals, bool negative, QObject* parent)
    : QValidator(parent), FDecimals(decimals), FNegative(negative) {}

TNumberValidator* TNumberValidator::ForField(const TDataField* field, QObject* parent) {
    if (!field)
        return nullptr;
    switch (field->Kind()) {
    case TFieldKind::Integer:
        // A one-byte integer holds 0..255 only.
        return new TNumberValidator(false, field->Size() != 1, parent);
    case TFieldKind::LargeInt:
        return new TNumberValidator(false, true, parent);
    case TFieldKind::Float:
        return new TNumberValidator(true, true, parent);
    case TFieldKind::Bcd:
        return new TNumberValidator(field->Scale() > 0 || field->Precision() == 0, true, parent);
    default:
        return nullptr;
    }
}

QValidator::State TNumberValidator::validate(QString& input, int& pos) const {
    QString text;
    text.reserve(input.size());
    int cursor = pos;
    for (int i = 0; i < input.size(); ++i) {
        QChar c = input.at(i);
        const char16_t u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19) // full-width digits
            c = QChar(u'0' + (u - 0xFF10));
        else if (u == 0xFF0E || u == 0x3002) // full-width point, ideographic full stop
            c = u'.';
        else if (u == 0xFF0D || u == 0x2212) // full-width minus, minus sign
            c = u'-';
        if (c.isSpace()) {
            if (i < pos)
                --cursor;
            continue;
        }
        text += c;
    }
    bool point = false;
    bool digit = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= u'0' && c <= u'9') {
            digit = true;
        } else if (c == u'.' && FDecimals && !point) {
            point = true;
        } else if (c == u'-' && FNegative && i == 0) {
        } else {
            return Invalid;
        }
    }
    input = text;
    pos = qBound(0, cursor, int(text.size()));
    return digit || text.isEmpty() ? Acceptable : Intermediate;
}

#pragma once

#include <QValidator>

class TDataField;

// What a number column lets a clerk type: digits, one decimal point where the column
// keeps decimals, and a leading minus where the column holds negative numbers. Blanks
// are dropped and the full-width digits, point and minus of a Chinese input method are
// taken as their plain forms, so pasting " 12 " or typing "１２。５" works. A lone
// minus or point is accepted while typing (the number is not finished yet); storing it
// fails later with a message naming the field.
class TNumberValidator : public QValidator {
    Q_OBJECT
public:
    TNumberValidator(bool decimals, bool negative, QObject* parent = nullptr);
    // The validator a column needs, or null for a column that is not a number.
    static TNumberValidator* ForField(const TDataField* field, QObject* parent);

    State validate(QString& input, int& pos) const override;

    bool Decimals() const { return FDecimals; }
    bool Negative() const { return FNegative; }

private:
    bool FDecimals;
    bool FNegative;
};

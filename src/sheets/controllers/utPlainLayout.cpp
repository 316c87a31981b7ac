#include "utPlainLayout.h"

#include "data/utFieldKindCodes.h"
#include "sheets/fields/utCustomField.h"

namespace {

constexpr int kLeft = 12;
constexpr int kLabelWidth = 160;
// 12 + 160 + 8 = 180: controls start 8 to the right of the label column.
constexpr int kControlLeft = kLeft + kLabelWidth + 8;
constexpr int kControlWidth = 360;
constexpr int kRowHeight = 28;
constexpr int kGridHeight = 140;

TStreamComponent Component(const QString& className, const QString& name, int left, int top, int width,
                           int height) {
    TStreamComponent c;
    c.ClassName = className;
    c.Name = name;
    c.Properties.push_back({QStringLiteral("Left"), TStreamValue::FromInt(left)});
    c.Properties.push_back({QStringLiteral("Top"), TStreamValue::FromInt(top)});
    c.Properties.push_back({QStringLiteral("Width"), TStreamValue::FromInt(width)});
    c.Properties.push_back({QStringLiteral("Height"), TStreamValue::FromInt(height)});
    // On the host, whatever came before.
    c.Properties.push_back(
        {QStringLiteral("Hint"), TStreamValue::FromString(QStringLiteral("InSheetEditForm"))});
    return c;
}

bool IsDetailTable(const TCustomField* f) {
    return f->InFieldTypeID == fkDetailTable || f->InFieldTypeID == fkDetailTable2;
}

} // namespace

// The list may hold null entries; these are skipped, as are hidden fields and fields with a senior
// field (SeniorInFieldID above 0). With an edit, a detail table and another edit, the controls
// stand at top 12, 40 and 188: an edit takes 28, a grid 140 + 8.
std::vector<TStreamComponent> PlainLayout(const QList<TCustomField*>& fields) {
    std::vector<TStreamComponent> roots;
    int top = 12;
    int n = 0;
    for (const TCustomField* f : fields) {
        if (!f || !f->Visible || f->SeniorInFieldID > 0)
            continue;
        // Counted after the filter, so names and tab order have no gaps when fields are skipped.
        ++n;
        // A field without a description is labelled with its name.
        const QString caption = f->InFieldDescription.isEmpty() ? f->InFieldName : f->InFieldDescription;
        // The label sits 4 lower than the control, so its 16 units are roughly centred on a
        // control 21 high.
        TStreamComponent label = Component(QStringLiteral("TLabel"), QStringLiteral("lblPlain%1").arg(n),
                                           kLeft, top + 4, kLabelWidth, 16);
        label.Properties.push_back({QStringLiteral("Caption"), TStreamValue::FromString(caption + u'：')});
        roots.push_back(label);
        TStreamComponent control;
        if (IsDetailTable(f)) {
            control = Component(QStringLiteral("TDBGrid"), QStringLiteral("grdPlain%1").arg(n), kControlLeft,
                                top, kControlWidth + 120, kGridHeight);
            top += kGridHeight + 8;
        } else if (f->InFieldTypeID == fkCheck) {
            control = Component(QStringLiteral("TDBCheckBox"), QStringLiteral("chkPlain%1").arg(n),
                                kControlLeft, top, kControlWidth, 21);
            control.Properties.push_back({QStringLiteral("Caption"), TStreamValue::FromString(caption)});
            control.Properties.push_back(
                {QStringLiteral("DataField"), TStreamValue::FromString(f->InFieldName)});
            control.Properties.push_back(
                {QStringLiteral("ValueChecked"), TStreamValue::FromString(QStringLiteral("1"))});
            control.Properties.push_back(
                {QStringLiteral("ValueUnchecked"), TStreamValue::FromString(QStringLiteral("0"))});
            top += kRowHeight;
        } else {
            control = Component(QStringLiteral("TDBEdit"), QStringLiteral("edPlain%1").arg(n), kControlLeft,
                                top, kControlWidth, 21);
            control.Properties.push_back(
                {QStringLiteral("DataField"), TStreamValue::FromString(f->InFieldName)});
            top += kRowHeight;
        }
        // The field's id goes on every control. A grid gets no DataField here, so the Tag is its
        // one link to its field.
        control.Properties.push_back({QStringLiteral("Tag"), TStreamValue::FromInt(f->InFieldID)});
        control.Properties.push_back({QStringLiteral("TabOrder"), TStreamValue::FromInt(n - 1)});
        roots.push_back(control);
    }
    return roots;
}

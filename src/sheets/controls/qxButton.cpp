#include "qxButton.h"

TqxButton::TqxButton(QWidget* parent) : TLayoutButton(parent), FCantonInfo(new TqxCantonInfo(this)) {}

bool TqxButton::ApplyProperty(const TStreamProperty& p, TLayoutLoadContext& context) {
    // CodeEdit names another component of the layout, which may come later.
    if (p.Name.compare(QLatin1String("CodeEdit"), Qt::CaseInsensitive) == 0) {
        const QString name = p.Value.ToString();
        context.AfterLoad([this, name, &context] { FCodeEdit = context.FindControl(name); });
        return true;
    }
    return TLayoutButton::ApplyProperty(p, context);
}

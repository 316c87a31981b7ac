/*
 * Gives a navigation button the picture for its style, unless the layout supplied a glyph of its
 * own.
 */
#include "qxDBNavBtn.h"

#include "sheets/qxDBNavigator.h"

TqxDBNavBtn::TqxDBNavBtn(QWidget* parent) : TLayoutButton(parent) {}

void TqxDBNavBtn::SetQxBtnStyle(TqxNavBtnStyle style) {
    FStyle = style;
    if (Glyph().isNull())
        setIcon(DefaultIcon());
}

QIcon TqxDBNavBtn::DefaultIcon() const {
    using namespace Layout;
    // Indexed by FStyle, so the order must follow TqxNavBtnStyle: qxbsAppend (4) takes nbInsert,
    // qxbsClear (7) nbCancel.
    static const TNavigateBtn pictures[] = {nbFirst,  nbPrior, nbNext,   nbLast,   nbInsert,
                                            nbDelete, nbEdit,  nbCancel, nbRefresh};
    if (FStyle == qxbsQuery)
        return QIcon(); // the search window has no navigator picture; the caption says it
    const int size = QFontMetrics(font()).height();
    return NavigatorIcon(pictures[FStyle], palette().color(QPalette::ButtonText), size);
}

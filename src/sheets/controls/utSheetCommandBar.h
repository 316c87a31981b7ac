#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QAction;

// The bar items of the case window as the sheet controller sees them: items carry the
// tag of a command (1000 save, 1001 save all, 1002 phrases, 1181/1182 files, …); the
// controller enables or disables them, gives them the handler to run when clicked,
// and shows or hides them. The window supplies the implementation; it must outlive the
// controller or be taken away from it (TCustomSheetCtrl::SetBarManager(nullptr)).
class ISheetCommandBar {
public:
    virtual ~ISheetCommandBar() = default;

    virtual int ItemCount() const = 0;
    // The index of the first item with the tag, or -1.
    virtual int IndexOfTag(int tag) const = 0;
    virtual void SetItemEnabled(int index, bool enabled) = 0;
    // What a click on the item runs (nothing when empty).
    virtual void SetItemHandler(int index, std::function<void()> handler) = 0;
    virtual void SetItemVisible(int index, bool visible) = 0;
};

// Bar items made of QActions whose data() holds the tag. A triggered action runs the
// handler stored for it.
class TActionCommandBar : public QObject, public ISheetCommandBar {
    Q_OBJECT
public:
    explicit TActionCommandBar(QObject* parent = nullptr);
    ~TActionCommandBar() override;

    void AddItem(QAction* action);
    QAction* Item(int index) const;
    // The handler stored for an item (empty when none).
    std::function<void()> Handler(int index) const;

    int ItemCount() const override { return int(FItems.size()); }
    int IndexOfTag(int tag) const override;
    void SetItemEnabled(int index, bool enabled) override;
    void SetItemHandler(int index, std::function<void()> handler) override;
    void SetItemVisible(int index, bool visible) override;

private:
    struct TItem {
        QPointer<QAction> Action;
        std::function<void()> Handler;
    };
    void Run(int index);
    QList<TItem> FItems;
};

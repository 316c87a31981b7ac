#pragma once

#include "platform/utComponentTree.h"
#include "sheets/controls/utLayoutControl.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

// Builds the controls of a stored sheet layout inside a host widget. Components are
// created by class name through TLayoutClassRegistry; positions, sizes, fonts, colours,
// captions and the other stored properties are applied; unknown properties are skipped;
// a component of an unknown class is skipped and its children are placed on the host.
// The script component of layouts is never created. Reader errors are collected in
// Errors() and otherwise ignored: the damaged component is left out, the rest loads.
//
// Two forms of layout exist (NewSaveFlag of the design row):
//  - the component sequence (0): root components one after another, each naming its
//    parent in Hint: "InSheetEditForm" or "DesBox" for the host, else the previously
//    placed component, its parent or one of its ancestors; a Hint naming none of them
//    places the component on the host;
//  - the container streams (other values): a content stream holding a scroll box with
//    the controls and a script stream; the scroll box's controls are moved onto the
//    host (graphic controls first, windowed ones in their tab order) and the scroll box
//    is freed.
// Every control created is a child (direct or deeper) of the host, so freeing the host's
// children frees the layout.
class TFormBuilder {
public:
    explicit TFormBuilder(QWidget* host, int inSheetId = 0);
    ~TFormBuilder();
    TFormBuilder(const TFormBuilder&) = delete;
    TFormBuilder& operator=(const TFormBuilder&) = delete;

    // The component sequence in its binary form.
    void LoadComponentSequence(const QByteArray& content);
    // The same for roots already read (from a text layout, in tests and tools).
    void LoadComponentSequence(const std::vector<TStreamComponent>& roots);
    // The container streams in their binary form (either may be empty).
    void LoadContainerStreams(const QByteArray& content, const QByteArray& script);

    QWidget* Host() const { return FHost; }
    // Every control created, in creation order (those freed since are null).
    const QList<QPointer<QWidget>>& Controls() const { return FControls; }
    // A control by component name (without regard to case), or null.
    QWidget* FindControl(const QString& name) const;
    // Reader errors and skipped components, for diagnostics.
    const QStringList& Errors() const { return FErrors; }
    // The errors of reading the streams themselves (damaged bytes), a part of Errors().
    const QStringList& StreamErrors() const { return FStreamErrors; }
    // Number of script components read and left out.
    int ScriptComponentsSkipped() const { return FScriptsSkipped; }

    // The parent the component sequence gives a component with this Hint, after
    // previous was placed (null: none yet).
    QWidget* ParentByHint(const QString& hint, QWidget* previous) const;

private:
    QWidget* Build(const TStreamComponent& component, QWidget* parent, TLayoutLoadContext& context);
    void ApplyProperty(QWidget* widget, TLayoutControl* control, const TStreamProperty& property,
                       TLayoutLoadContext& context, struct TPendingStyle& style);
    bool ApplyPublished(QObject* object, const QString& name, const TStreamValue& value,
                        TLayoutLoadContext& context);
    void PlaceSequenceRoot(const TStreamComponent& root, QWidget*& previous, TLayoutLoadContext& context);
    void Finish(TLayoutLoadContext& context);
    void ChainTabOrder(QWidget* container, QWidget*& last) const;
    // The nearest layout control above the widget, or the host.
    QWidget* LayoutParentOf(QWidget* widget) const;

    QWidget* FHost;
    int FInSheetID;
    QList<QPointer<QWidget>> FControls;
    QHash<QString, QPointer<QWidget>> FByName;
    QStringList FErrors;
    QStringList FStreamErrors;
    int FScriptsSkipped = 0;
};

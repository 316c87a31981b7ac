#pragma once

#include "platform/utProgramFiles.h"

#include <QByteArray>
#include <QList>
#include <QString>

// One node of a field-selection definition: a grouping node, or a column the clerk
// can tick (one with a fieldID).
struct TFieldSelectNode {
    QString Title;
    QString FieldID; // empty for a grouping node
    QList<TFieldSelectNode> Children;

    bool Selectable() const { return !FieldID.isEmpty(); }
};

// The definition of which optional columns of a detail table the clerk may show:
// an XML file whose document element may carry a title (the window caption) and
// whose elements below it are the nodes. An element with a fieldID attribute is a
// column, one without it groups the elements inside it; element names do not matter.
//   <fields title="界址点显示字段">
//     <group title="界标"><field title="界标类型" fieldID="20807"/></group>
//   </fields>
struct TFieldSelectDef {
    QString Title;
    QList<TFieldSelectNode> Nodes;

    // The file of a detail field: <InFieldID>.xml among the program's files.
    static QString FilePath(const TProgramFiles& files, int inFieldId);
    // Reads a definition. External entities are never fetched. EQxError with the
    // parser's message and the place of the fault when the text is not well-formed.
    static TFieldSelectDef Parse(const QByteArray& xml);
};

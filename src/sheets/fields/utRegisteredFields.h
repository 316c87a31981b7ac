/*
 * Declares field classes that add nothing to TCustomField except a class name of their own, so
 * they act just as their base does. Q_OBJECT gives them separate meta-objects, by which Qt can
 * tell one class from another at run time, and the inherited constructors take the same arguments
 * as the base.
 */
#pragma once

#include "sheets/fields/utCustomField.h"

// Field classes that configurations may name but that no kind produces; they are
// registered so that every class name is known, and behave as plain fields.

class TCommonField : public TCustomField {
    Q_OBJECT
public:
    using TCustomField::TCustomField;
};

// Q_OBJECT has to stay although the class is otherwise empty: without it className() would report
// the base class.
class TSignField : public TCustomField {
    Q_OBJECT
public:
    using TCustomField::TCustomField;
};

class TAutoSignField : public TCustomField {
    Q_OBJECT
public:
    using TCustomField::TCustomField;
};

class TPicSignField : public TCustomField {
    Q_OBJECT
public:
    using TCustomField::TCustomField;
};

class TComplexField : public TCustomField {
    Q_OBJECT
public:
    using TCustomField::TCustomField;
};

class TCalDateField : public TCustomField {
    Q_OBJECT
public:
    using TCustomField::TCustomField;
};

class TSignDateField : public TCustomField {
    Q_OBJECT
public:
    using TCustomField::TCustomField;
};

class TSignHumanIDField : public TCustomField {
    Q_OBJECT
public:
    using TCustomField::TCustomField;
};

class THWSignField : public TCustomField {
    Q_OBJECT
public:
    using TCustomField::TCustomField;
};

class TDocCodeField : public TCustomField {
    Q_OBJECT
public:
    using TCustomField::TCustomField;
};

class TDocCodeTypeField : public TCustomField {
    Q_OBJECT
public:
    using TCustomField::TCustomField;
};

class TDocCodeIndexField : public TCustomField {
    Q_OBJECT
public:
    using TCustomField::TCustomField;
};

class TDocCodeGroupField : public TCustomField {
    Q_OBJECT
public:
    using TCustomField::TCustomField;
};

class TDocCodeNumField : public TCustomField {
    Q_OBJECT
public:
    using TCustomField::TCustomField;
};

class TDocCodeDateField : public TCustomField {
    Q_OBJECT
public:
    using TCustomField::TCustomField;
};

class TDicTableIndexField : public TCustomField {
    Q_OBJECT
public:
    using TCustomField::TCustomField;
};

// TFieldClassRegistry looks classes up by a text name, so renaming one here does not change the
// name that configurations use.
class TDicTableNameField : public TCustomField {
    Q_OBJECT
public:
    using TCustomField::TCustomField;
};

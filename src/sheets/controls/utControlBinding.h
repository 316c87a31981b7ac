#pragma once

#include <QString>

class QWidget;
class TDataField;
class TDataSet;
class TDataSource;
class TDataSetModel;

// Connecting the data-aware controls of a sheet layout to their tables. The form
// builder leaves each control's DataSource empty; the binding pass of the sheet hands
// a table's data source to SetControlDataSource, which makes the control show and
// edit the column its layout names (DataField):
//   edits, memos, rich edits, combo boxes, check boxes  a field data link
//   pictures (TDBImage, TEDBImage, TqxDBImage)           the blob column as a picture
//   grids                                                 the table's rows through a
//                                                         sheet grid model, in the
//                                                         layout's columns
//   navigators                                            the ten buttons act on the table
//   layout buttons, control grids                         the source is only kept
// A null source unbinds the control.
void SetControlDataSource(QWidget* control, TDataSource* source);
TDataSource* ControlDataSource(const QWidget* control);
TDataSet* ControlDataSet(const QWidget* control);

// Shows a column of a table in an edit or memo that never edits it (browse fields):
// the column's display text, dates as "yyyy-MM-dd"; a null source shows nothing.
void SetControlDisplaySource(QWidget* control, TDataSource* source, const QString& fieldName);

// The column a control shows (its layout's DataField).
QString ControlDataField(const QWidget* control);
void SetControlDataField(QWidget* control, const QString& fieldName);
// The bound column of a single control, or null.
TDataField* ControlField(const QWidget* control);

// The model of a bound grid, or null; the field of the grid's current column.
TDataSetModel* GridModel(const QWidget* grid);
TDataField* GridSelectedField(const QWidget* grid);
// Makes a grid (and its model) read-only or editable.
void SetGridReadOnly(QWidget* grid, bool readOnly);
// Applies the grid's stored columns (titles, read-only columns, pick lists) to its
// model again, after they were changed.
void RefreshGridColumns(QWidget* grid);

-- Layouts of the demo's input sheets. The layouts are kept as text under layouts/ and
-- stored as binary component streams: dfm() compiles them while the database is built.
-- NewSaveFlag 0: the content is a sequence of components, each naming its parent in
-- Hint ("InSheetEditForm" or "DesBox" for the sheet itself); any other value: the
-- content holds a scroll box with the controls and Script the layout's script component.
-- Field controls carry the field's InFieldID in Tag and its column in DataField; a
-- detail table's grid and navigator carry the detail field's id, the grid's columns
-- name the detail table's columns.
-- Colours are stored colour values: $00BBGGRR, system colours $FF0000nn (as signed
-- 32-bit numbers): 16446192 is a pale blue-grey, -16777201 the button face, -16777198
-- the button text.

-- Two check-box fields (kind 123, "1" when ticked) that the compensation sheet's layout
-- shows in its "办理情况" box.
INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo,
                       InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault,
                       ListTypeContent, UpdateField, AppendOperationInfo, SourceInFieldID, DisplayOrder) VALUES
    (10306, 103, 'YGZ', '已告知征地补偿安置标准', 123, NULL, NULL, NULL, NULL, NULL, '0', NULL, NULL, NULL, NULL, 6),
    (10307, 103, 'YTZ', '已组织征地听证', 123, NULL, NULL, NULL, NULL, NULL, '0', NULL, NULL, NULL, NULL, 7);
ALTER TABLE tbJsydZdbc ADD COLUMN YGZ VARCHAR(1);
ALTER TABLE tbJsydZdbc ADD COLUMN YTZ VARCHAR(1);

INSERT INTO tcInSheetDesign (InSheetID, FormColor, FieldBackColor, FieldForeColor, Content, Script, NewSaveFlag) VALUES
    (101, 16446192, -16777201, -16777198, dfm('layouts/101_xmxx.dfm'), NULL, 0),
    (102, 16446192, -16777201, -16777198, dfm('layouts/102_ydqk.dfm'), dfm('layouts/102_ydqk_script.dfm'), 1),
    (103, 16446192, -16777201, -16777198, dfm('layouts/103_zdbc.dfm'), NULL, 0),
    (201, 16777215, -16777201, -16777198, dfm('layouts/201_tddjsqs.dfm'), NULL, 0),
    (202, 16777215, -16777201, -16777198, dfm('layouts/202_zd.dfm'), dfm('layouts/202_zd_script.dfm'), 1),
    (301, -16777201, -16777201, -16777198, dfm('layouts/301_ckqsq.dfm'), NULL, 0);

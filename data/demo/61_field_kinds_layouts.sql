-- Layouts of the sheets of 60_field_kinds.sql: 104 in the container form (a scroll box
-- holding the controls), 105 and 190 as component sequences. The file field of 105
-- shows its file in an OLE container and its stored name in an edit beside it.
INSERT INTO tcInSheetDesign (InSheetID, FormColor, FieldBackColor, FieldForeColor, Content, Script, NewSaveFlag) VALUES
    (104, 16446192, -16777201, -16777198, dfm('layouts/104_mjhz.dfm'), NULL, 1),
    (105, 16446192, 15790320, 8388608, dfm('layouts/105_fjhd.dfm'), NULL, 0),
    (190, 16777215, -16777201, -16777198, dfm('layouts/190_yjqd.dfm'), NULL, 0);

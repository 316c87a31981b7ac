-- A small business type (BizID 9) for the data-layer tests: document check and
-- property fields, a document-list detail table, a versioned sheet with a detail
-- table and a browse field, a group, a print sheet, sort fields, and (in business type
-- 8) one sheet whose table name is an attack on the report-data file.

INSERT INTO tcBiz (BizID, BizName, DisplayOrder) VALUES (9, '测试业务', 9), (8, '恶意业务', 8);
INSERT INTO tcbizalias (bizid, bizaliasname, impdocgroupid) VALUES (9, '测试业务', NULL), (9, '分组别名', 92);
INSERT INTO tcimpdocgroup (impdocgroupid, impdocgroupname) VALUES (92, '只要地图');
INSERT INTO tcimpdocgroupdetail (impdocgroupid, impdocid) VALUES (92, 9002);

INSERT INTO tcInSheet (InSheetID, InSheetName, InSheetTypeID, InSheetPhyName, InSheetOwner, DisplayOrder) VALUES
    (901, '申请表', 1, 'tbT9Main', 'dbo', 1),
    (902, '版本表', 2, 'tbT9Ver', 'dbo', 2),
    (903, '恶意表', 1, 'x; drop table toRec', 'dbo', 3),
    (904, '要件清单', 1, 'tbT9List', 'dbo', 4);
INSERT INTO tcBizInSheet (BizID, InSheetID) VALUES (9, 901), (9, 902), (8, 903), (9, 904);

-- InFieldProperty: 512 required, 1024 read-only, 4096 sort key, 8192 descending.
INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo,
                       InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault,
                       ListTypeContent, UpdateField, AppendOperationInfo, SourceInFieldID, DisplayOrder) VALUES
    (90101, 901, 'SQR', '申请人', 101, NULL, NULL, NULL, 4, 1536, NULL, NULL, NULL, NULL, NULL, 1),
    (90102, 901, 'HasApp', '有申请书', 160, 9001, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL, NULL, 2),
    (90103, 901, 'AppCopies', '申请书份数', 161, 9001, 'ImpDocCount', NULL, 1, 0, NULL, NULL, NULL, NULL, NULL, 3),
    (90104, 901, 'HasMap', '有地图', 160, 9002, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL, NULL, 4),

    (90201, 902, 'BBMC', '版本名称', 101, NULL, NULL, NULL, 4, 4096, NULL, NULL, NULL, NULL, NULL, 1),
    (90202, 902, 'VerD', '版本明细', 102, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 2),
    (90203, 902, 'MX', '明细', 101, NULL, NULL, 90202, 4, NULL, NULL, NULL, NULL, NULL, NULL, 3),
    (90204, 902, 'SQRView', '申请人', 108, NULL, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, 90101, 4),

    (90301, 903, 'Evil', '恶意', 160, 8001, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL, NULL, 1),

    (90401, 904, 'ListD', '要件列表', 102, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1),
    (90402, 904, 'DocName', '要件名称', 161, NULL, 'ImpDocName', 90401, 4, NULL, NULL, NULL, NULL, NULL, NULL, 2),
    (90403, 904, 'DocKind', '要件类型', 161, NULL, 'AppendDes', 90401, 4, NULL, NULL, NULL, NULL, NULL, NULL, 3),
    (90404, 904, 'Seq', '序号', 101, NULL, NULL, 90401, 1, 12288, NULL, NULL, NULL, NULL, NULL, 4);

INSERT INTO tcImpDocType (ImpDocID, BizID, ImpDocName, ImpDocDescription, DefaultCount, AppendDes, DisplayOrder) VALUES
    (9001, 9, '申请书', NULL, 1, '原件', 1),
    (9002, 9, '地图', NULL, 1, '原件', 2),
    (9003, 9, '其他', NULL, 1, '复印件', 3),
    (8001, 8, '恶意要件', NULL, 1, '原件', 1);

INSERT INTO TcInSheetGroup (GroupID, GroupName, SeniorGroupID, DisplayOrder, GroupTypeID, GroupProperty,
                            AddRecordHint, BizID) VALUES (91, '地块', 0, 1, 0, 4, '地块', 9);
INSERT INTO tcInsheetGroupDetail (GroupID, InSheetID, SeniorInFieldID, Property) VALUES (91, 902, NULL, 2);
INSERT INTO TcGroupDisplayField (GroupID, InFieldID, DisplayOrder) VALUES (91, 90201, 1);

INSERT INTO tcPrnSheet (PrnSheetID, PrnSheetName, PrnSheetTypeID, DefaultPrintName, BizID, InSheetID, DisplayOrder)
VALUES (9101, '申请打印', 5, NULL, 9, 901, 1), (9102, '版本打印', 1, NULL, 9, NULL, 2);
INSERT INTO tcPrnSheetDesign (PrnSheetID, FormTag, Content, InSheetIDs, Property) VALUES
    (9101, '9101', X'00', '901;902', 0), (9102, '9102', X'01', '902', 4);

INSERT INTO tcInSheetDesign (InSheetID, FormColor, FieldBackColor, FieldForeColor, Content, Script, NewSaveFlag)
VALUES (901, 16777215, 0, 0, X'545046300000', NULL, 0);

INSERT INTO tcPhrase (PhraseID, PhraseCode, PhraseContent, BizID, DisplayOrder) VALUES (91, 'T9', '测试短语', 9, 1);

-- A list table and a dictionary table of the configuration.
CREATE TABLE tbList9 (OrderID INTEGER, iLevel INTEGER, ItemText VARCHAR(50), ItemID VARCHAR(20));
INSERT INTO tbList9 VALUES (2, 1, '乙', 'B'), (1, 1, '甲', 'A');
CREATE TABLE tbDic9 (DM VARCHAR(10), MC VARCHAR(50));
INSERT INTO tbDic9 VALUES ('01', '耕地'), ('02', '园地');

-- Template tables of the business.
CREATE TABLE toBiz9GroupInfo (
    RecID INTEGER NOT NULL, GroupID INTEGER NOT NULL, DetailNum1 INTEGER NOT NULL,
    GroupSeniorID INTEGER DEFAULT 0, RecordGUID CHAR(32),
    PRIMARY KEY (RecID, GroupID, DetailNum1)
);
CREATE TABLE tbT9Main (
    RecID INTEGER NOT NULL PRIMARY KEY, SQR VARCHAR(50), HasApp VARCHAR(1), AppCopies INTEGER, HasMap VARCHAR(1)
);
CREATE TABLE tbT9Ver (
    RecID INTEGER NOT NULL, DetailNum1 INTEGER NOT NULL, GroupSeniorID INTEGER DEFAULT 0, BBMC VARCHAR(50),
    SQRView VARCHAR(50), PRIMARY KEY (RecID, DetailNum1)
);
CREATE TABLE TBT9VERD90202 (
    RecID INTEGER NOT NULL, DetailNum1 INTEGER NOT NULL, SeniorDetailNum INTEGER, GroupSeniorID INTEGER DEFAULT 0,
    MX VARCHAR(50), PRIMARY KEY (RecID, DetailNum1)
);
CREATE TABLE tbT9List (RecID INTEGER NOT NULL PRIMARY KEY);
CREATE TABLE TBT9LISTD90401 (
    RecID INTEGER NOT NULL, DetailNum1 INTEGER NOT NULL, GroupSeniorID INTEGER DEFAULT 0,
    DocName VARCHAR(255), DocKind VARCHAR(20), Seq INTEGER, PRIMARY KEY (RecID, DetailNum1)
);

-- A business type (BizID 7) for the print tests: a main sheet, a versioned sheet with a
-- detail table under each version, a second versioned sheet, and print sheets over them:
-- a cover, one that lists versions and their materials, one over both versioned
-- sheets, one in the all-detail-rows mode, a template sheet and one without a layout.

INSERT INTO tcBiz (BizID, BizName, DisplayOrder) VALUES (7, '打印测试', 7);

INSERT INTO tcInSheet (InSheetID, InSheetName, InSheetTypeID, InSheetPhyName, InSheetOwner, DisplayOrder) VALUES
    (701, '申请表', 1, 'tbP7Main', 'dbo', 1),
    (702, '审核意见', 2, 'tbP7Ver', 'dbo', 2),
    (703, '补充说明', 2, 'tbP7Note', 'dbo', 3);
INSERT INTO tcBizInSheet (BizID, InSheetID) VALUES (7, 701), (7, 702), (7, 703);

INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo,
                       InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault,
                       ListTypeContent, UpdateField, AppendOperationInfo, SourceInFieldID, DisplayOrder) VALUES
    (70101, 701, 'SQR', '申请人', 101, NULL, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, 1),
    (70102, 701, 'JE', '金额', 101, NULL, NULL, NULL, 3, NULL, NULL, NULL, NULL, NULL, NULL, 2),
    (70201, 702, 'SHYJ', '审核意见', 101, NULL, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, 1),
    (70202, 702, 'CLMX', '补正材料', 102, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 2),
    (70203, 702, 'CLMC', '材料名称', 101, NULL, NULL, 70202, 4, NULL, NULL, NULL, NULL, NULL, NULL, 3),
    (70301, 703, 'SM', '说明', 101, NULL, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, 1);

CREATE TABLE toBiz7GroupInfo (
    RecID         INTEGER NOT NULL,
    GroupID       INTEGER NOT NULL,
    DetailNum1    INTEGER NOT NULL,
    GroupSeniorID INTEGER DEFAULT 0,
    RecordGUID    CHAR(32),
    PRIMARY KEY (RecID, GroupID, DetailNum1)
);
CREATE TABLE tbP7Main (
    RecID INTEGER NOT NULL PRIMARY KEY,
    SQR   VARCHAR(100),
    JE    NUMERIC(14,2)
);
CREATE TABLE tbP7Ver (
    RecID         INTEGER NOT NULL,
    DetailNum1    INTEGER NOT NULL,
    GroupSeniorID INTEGER DEFAULT 0,
    SHYJ          VARCHAR(200),
    PRIMARY KEY (RecID, DetailNum1)
);
CREATE TABLE TBP7VERD70202 (
    RecID           INTEGER NOT NULL,
    DetailNum1      INTEGER NOT NULL,
    SeniorDetailNum INTEGER,
    GroupSeniorID   INTEGER DEFAULT 0,
    CLMC            VARCHAR(100),
    PRIMARY KEY (RecID, DetailNum1)
);
CREATE TABLE tbP7Note (
    RecID         INTEGER NOT NULL,
    DetailNum1    INTEGER NOT NULL,
    GroupSeniorID INTEGER DEFAULT 0,
    SM            VARCHAR(200),
    PRIMARY KEY (RecID, DetailNum1)
);

INSERT INTO tcPrnSheet (PrnSheetID, PrnSheetName, PrnSheetTypeID, DefaultPrintName, BizID, InSheetID, DisplayOrder) VALUES
    (7001, '封面', 1, NULL, 7, NULL, 1),
    (7002, '审核意见表', 1, 'qx-no-such-printer', 7, NULL, 2),
    (7003, '两个版本表', 1, NULL, 7, NULL, 3),
    (7004, '全部意见', 1, NULL, 7, NULL, 4),
    (7005, '申请书模板', 5, NULL, 7, 701, 5),
    (7006, '未设计', 1, NULL, 7, NULL, 6);

INSERT INTO tcPrnSheetDesign (PrnSheetID, FormTag, Content, InSheetIDs, Property) VALUES
    (7001, '7001', rpt('layouts/cover.rpt'), '701', 0),
    (7002, '7002', rpt('layouts/opinions.rpt'), '701;702', 0),
    (7003, '7003', rpt('layouts/two.rpt'), '702;703', 0),
    (7004, '7004', rpt('layouts/opinions.rpt'), '701;702', 4),
    (7005, '7005', X'D0CF11E0', NULL, 0),
    (7006, '7006', NULL, '701', 0);

-- 采矿权新立登记 (BizID 3): one sheet, no workflow definition.

INSERT INTO tcInSheet (InSheetID, InSheetName, InSheetTypeID, InSheetPhyName, InSheetOwner, DisplayOrder) VALUES
    (301, '采矿权申请登记书', 1, 'tbCkqSq', 'dbo', 1);

INSERT INTO tcBizInSheet (BizID, InSheetID) VALUES (3, 301);

INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo,
                       InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault,
                       ListTypeContent, UpdateField, AppendOperationInfo, SourceInFieldID, DisplayOrder) VALUES
    (30101, 301, 'KSMC', '矿山名称', 101, NULL, NULL, NULL, 4, 512, NULL, NULL, NULL, NULL, NULL, 1),
    (30102, 301, 'CKQR', '采矿权人', 101, NULL, NULL, NULL, 4, 512, NULL, NULL, NULL, NULL, NULL, 2),
    (30103, 301, 'KZ', '开采矿种', 101, NULL, NULL, NULL, 4, NULL, NULL, '建筑用石料;石灰岩;萤石;叶蜡石', NULL, NULL, NULL, 3),
    (30104, 301, 'KCFS', '开采方式', 101, NULL, NULL, NULL, 4, NULL, '露天开采', '露天开采;地下开采', NULL, NULL, NULL, 4),
    (30105, 301, 'SCGM', '生产规模(万吨/年)', 101, NULL, NULL, NULL, 3, NULL, NULL, NULL, NULL, NULL, NULL, 5),
    (30106, 301, 'KQMJ', '矿区面积(平方公里)', 101, NULL, NULL, NULL, 3, NULL, NULL, NULL, NULL, NULL, NULL, 6);

INSERT INTO tcImpDocType (ImpDocID, BizID, ImpDocName, ImpDocDescription, DefaultCount, AppendDes, DisplayOrder) VALUES
    (3001, 3, '采矿权申请登记书', NULL, 1, '原件', 1),
    (3002, 3, '矿产资源开发利用方案', NULL, 1, '原件', 2),
    (3003, 3, '矿山地质环境保护与治理恢复方案', NULL, 1, '原件', 3);

CREATE TABLE toBiz3GroupInfo (
    RecID         INTEGER NOT NULL,
    GroupID       INTEGER NOT NULL,
    DetailNum1    INTEGER NOT NULL,
    GroupSeniorID INTEGER DEFAULT 0,
    RecordGUID    CHAR(32),
    PRIMARY KEY (RecID, GroupID, DetailNum1)
);

CREATE TABLE tbCkqSq (
    RecID INTEGER NOT NULL PRIMARY KEY,
    KSMC  VARCHAR(100),
    CKQR  VARCHAR(100),
    KZ    VARCHAR(30),
    KCFS  VARCHAR(20),
    SCGM  NUMERIC(10,2),
    KQMJ  NUMERIC(10,4)
);

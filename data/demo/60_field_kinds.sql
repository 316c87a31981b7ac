-- 建设用地审批 (BizID 1), continued: two sheets that use every kind of field.
--   104 用地面积汇总: a land-class detail table with a per-row calculation and the
--       aggregates of its areas, a text template, a calculation over another sheet, a
--       copy field and a browse field over the project sheet, a system date, a second
--       detail table (kind 116) and a read-only view of the parcel table of sheet 102.
--   105 附件与核对: linked dictionary look-ups (city, then county, whose code fills a
--       read-only field), a land-class dictionary in the six-item form, three check
--       boxes that act as a choice, a required-document check and property, an
--       attached file, a picture and a memo.
--   190 要件清单: the case's document list (toRecImpDoc) as a table the document check
--       field reads; it belongs to no business type, so it is never shown.

INSERT INTO tcInSheet (InSheetID, InSheetName, InSheetTypeID, InSheetPhyName, InSheetOwner, DisplayOrder) VALUES
    (104, '用地面积汇总', 1, 'tbJsydMjhz', 'dbo', 4),
    (105, '附件与核对', 1, 'tbJsydFjhd', 'dbo', 5),
    (190, '要件清单', 1, 'toRecImpDoc', 'dbo', 90);

INSERT INTO tcBizInSheet (BizID, InSheetID) VALUES (1, 104), (1, 105);

-- Pick lists are comma-separated: the lists of the earlier sheets get the same form.
UPDATE tcInField SET ListTypeContent = replace(ListTypeContent, ';', ',') WHERE ListTypeContent IS NOT NULL;

INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo,
                       InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault,
                       ListTypeContent, UpdateField, AppendOperationInfo, SourceInFieldID, DisplayOrder) VALUES
    -- 104 用地面积汇总
    (10401, 104, 'XMMCView', '项目名称', 108, NULL, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, 10101, 1),
    (10402, 104, 'YDDW', '用地单位', 109, 10102, NULL, NULL, 4, NULL, '待定', NULL, NULL, NULL, 10102, 2),
    (10403, 104, 'TBRQ', '填表日期', 113, 2, NULL, NULL, 6, NULL, NULL, NULL, NULL, NULL, NULL, 3),
    (10404, 104, 'DLMX', '地类明细', 102, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 4),
    (10405, 104, 'DLBM', '地类编码', 101, NULL, NULL, 10404, 4, 4096, NULL, '011,012,013,031,201,203', NULL,
        NULL, NULL, 5),
    (10406, 104, 'DLMC', '地类名称', 101, NULL, NULL, 10404, 4, NULL, NULL, NULL, '10415=104', NULL, NULL, 6),
    (10407, 104, 'MJ', '面积(公顷)', 101, NULL, NULL, 10404, 3, 512, NULL, NULL,
        '10408=104;10410=104;10411=104;10412=104;10413=104;10414=104', NULL, NULL, 7),
    (10408, 104, 'MJMU', '面积(亩)', 104, NULL, '#10407#*15', 10404, 3, NULL, NULL, NULL, NULL, NULL, NULL, 8),
    (10410, 104, 'ZMJ', '总面积(公顷)', 105, NULL, 'SUM#10407#', NULL, 3, NULL, NULL, NULL, '10416=104', NULL,
        NULL, 10),
    (10411, 104, 'PJMJ', '平均面积(公顷)', 105, NULL, 'AVG#10407#', NULL, 3, NULL, NULL, NULL, NULL, NULL, NULL, 11),
    (10412, 104, 'ZDMJ', '最大面积(公顷)', 105, NULL, 'MAX#10407#', NULL, 3, NULL, NULL, NULL, NULL, NULL, NULL, 12),
    (10413, 104, 'ZXMJ', '最小面积(公顷)', 105, NULL, 'MIN#10407#', NULL, 3, NULL, NULL, NULL, NULL, NULL, NULL, 13),
    (10414, 104, 'DLTS', '地类条数', 105, NULL, 'COUNT#10407#', NULL, 1, NULL, NULL, NULL, NULL, NULL, NULL, 14),
    (10415, 104, 'DLLB', '地类列表', 105, NULL, 'STRSUM#10406#', NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, 15),
    (10416, 104, 'BCZE', '补偿总额(万元)', 104, NULL, '#10410#*15*#10301#/10000', NULL, 3, NULL, NULL, NULL,
        NULL, NULL, NULL, 16),
    (10417, 104, 'PWWH', '批文文号', 106, NULL, '浙土资〔#10418#〕#10419#号', NULL, 4, NULL, NULL, NULL, NULL,
        NULL, NULL, 17),
    (10418, 104, 'WHNF', '文号年份', 101, NULL, NULL, NULL, 1, NULL, NULL, NULL, '10417=104', NULL, NULL, 18),
    (10419, 104, 'WHXH', '文号序号', 101, NULL, NULL, NULL, 1, NULL, NULL, NULL, '10417=104', NULL, NULL, 19),
    (10420, 104, 'QSDW', '权属单位', 116, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 20),
    (10421, 104, 'QSDWMC', '权属单位名称', 101, NULL, NULL, 10420, 4, 512, NULL, NULL, NULL, NULL, NULL, 21),
    (10422, 104, 'QSXZ', '权属性质', 101, NULL, NULL, 10420, 4, NULL, '集体', '国有,集体', NULL, NULL, NULL, 22),
    (10423, 104, 'DKLL', '报批地块', 115, NULL, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, 10201, 23),
    (10424, 104, 'LLDKBH', '地块编号', 108, NULL, NULL, 10423, 4, NULL, NULL, NULL, NULL, NULL, 10202, 24),
    (10425, 104, 'LLDKMJ', '地块面积(公顷)', 108, NULL, NULL, 10423, 3, NULL, NULL, NULL, NULL, NULL, 10203, 25),

    -- 105 附件与核对
    (10501, 105, 'SZS', '所在市', 124, NULL, '$dbo$vdCity$CantonID$1$CantonID;CantonName$', NULL, 4, NULL,
        NULL, NULL, NULL, 'DicLinkage#10502=105#0#"SeniorID = %s"', NULL, 1),
    (10502, 105, 'SZX', '所在县(区)', 124, NULL, '$tcCanton$CantonID$1$CantonID;CantonName$', NULL, 4, NULL,
        NULL, NULL, NULL, 'UpdateFieldFromDic#10503=105#CantonCode', NULL, 2),
    (10503, 105, 'XZQDM', '行政区代码', 101, NULL, NULL, NULL, 4, 1024, NULL, NULL, NULL, NULL, NULL, 3),
    (10504, 105, 'ZYDL', '主要地类', 124, NULL, '$tdLandClass$DLBM$1$DLBM;DLMC$', NULL, 4, NULL, NULL, NULL,
        NULL, NULL, NULL, 4),
    (10505, 105, 'XZJSYD', '新增建设用地', 123, NULL, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, 5),
    (10506, 105, 'CLJSYD', '存量建设用地', 123, NULL, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, 6),
    (10507, 105, 'HHYD', '新增与存量混合', 123, NULL, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, 7),
    (10508, 105, 'YFKCDJT', '已附勘测定界图', 160, 1004, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, 19001, 8),
    (10509, 105, 'KCDJTFS', '勘测定界图份数', 161, 1004, 'ImpDocCount', NULL, 1, NULL, NULL, NULL, NULL, NULL,
        NULL, 9),
    (10510, 105, 'SQFJ', '申请附件', 118, NULL, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, 10),
    (10511, 105, 'WZSYT', '位置示意图', 101, NULL, NULL, NULL, 8, NULL, NULL, NULL, NULL, NULL, NULL, 11),
    (10512, 105, 'HDYJ', '核对意见', 101, NULL, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, 12),

    -- 190 要件清单 (read by the document check field)
    (19001, 190, 'ImpDocID', '要件类型', 101, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL, NULL, 1);

-- The compensation standard of sheet 103 enters the total of sheet 104.
UPDATE tcInField SET UpdateField = '10416=104' WHERE InFieldID = 10301;

-- Dictionaries of the configuration: the cities (a view of the divisions) and land classes.
CREATE VIEW vdCity AS SELECT CantonID, CantonName, CantonCode FROM tcCanton WHERE SeniorID = 0;

CREATE TABLE tdLandClass (
    DLBM VARCHAR(10) NOT NULL PRIMARY KEY,
    DLMC VARCHAR(50) NOT NULL
);
INSERT INTO tdLandClass (DLBM, DLMC) VALUES
    ('011', '水田'),
    ('012', '水浇地'),
    ('013', '旱地'),
    ('031', '有林地'),
    ('201', '城市'),
    ('203', '村庄');

-- Template tables.
CREATE TABLE tbJsydMjhz (
    RecID    INTEGER NOT NULL PRIMARY KEY,
    XMMCView VARCHAR(100),
    YDDW     VARCHAR(100),
    TBRQ     DATETIME,
    ZMJ      NUMERIC(14,4),
    PJMJ     NUMERIC(14,4),
    ZDMJ     NUMERIC(14,4),
    ZXMJ     NUMERIC(14,4),
    DLTS     INTEGER,
    DLLB     VARCHAR(255),
    BCZE     NUMERIC(14,2),
    PWWH     VARCHAR(50),
    WHNF     INTEGER,
    WHXH     INTEGER,
    DKLL     VARCHAR(1)
);

CREATE TABLE TBJSYDMJHZD10404 (
    RecID         INTEGER NOT NULL,
    DetailNum1    INTEGER NOT NULL,
    GroupSeniorID INTEGER DEFAULT 0,
    DLBM          VARCHAR(10),
    DLMC          VARCHAR(50),
    MJ            NUMERIC(14,4),
    MJMU          NUMERIC(14,2),
    PRIMARY KEY (RecID, DetailNum1)
);

CREATE TABLE TBJSYDMJHZD10420 (
    RecID         INTEGER NOT NULL,
    DetailNum1    INTEGER NOT NULL,
    GroupSeniorID INTEGER DEFAULT 0,
    QSDWMC        VARCHAR(100),
    QSXZ          VARCHAR(20),
    PRIMARY KEY (RecID, DetailNum1)
);

-- The columns of the parcel view (kind 115) are browse fields; their own table stays
-- empty, the grid shows the parcels of sheet 102.
CREATE TABLE TBJSYDMJHZD10423 (
    RecID         INTEGER NOT NULL,
    DetailNum1    INTEGER NOT NULL,
    GroupSeniorID INTEGER DEFAULT 0,
    LLDKBH        VARCHAR(20),
    LLDKMJ        NUMERIC(12,4),
    PRIMARY KEY (RecID, DetailNum1)
);

CREATE TABLE tbJsydFjhd (
    RecID      INTEGER NOT NULL PRIMARY KEY,
    SZS        VARCHAR(10),
    SZS_Index  VARCHAR(10),
    SZS_Name   VARCHAR(50),
    SZX        VARCHAR(10),
    SZX_Index  VARCHAR(10),
    SZX_Name   VARCHAR(50),
    XZQDM      VARCHAR(12),
    ZYDL       VARCHAR(10),
    ZYDL_Index VARCHAR(10),
    ZYDL_Name  VARCHAR(50),
    XZJSYD     VARCHAR(1),
    CLJSYD     VARCHAR(1),
    HHYD       VARCHAR(1),
    YFKCDJT    VARCHAR(1),
    KCDJTFS    INTEGER,
    SQFJ       VARCHAR(255),
    WZSYT      LONGBINARY,
    HDYJ       MEMO
);

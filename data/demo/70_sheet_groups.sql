-- 土地登记 (BizID 2), continued: sheets kept in versions and records, and sheet groups.
--   203 审核意见: a versioned sheet (type 2): every review opinion is a version, only the
--       newest can be changed; its supplementary-material list is a detail table under
--       the version, worked with navigator buttons of every style.
--   204 权利人: a multi-record sheet (type 3): the right holders, one row each, in a grid
--       bound to the sheet's own table (Tag 1).
--   Group 21 宗地 (type 0, records named by 宗地名称): the parcels of the case, one row
--       per parcel in sheet 205; sub-group 22 建筑物 (type 0) repeats the buildings of a
--       parcel in sheet 206 under each parcel record; group 23 权属调查 (type 1) shows
--       sheets 207 and 208 as tabs, one row per parcel.
--   Layout buttons of every style the sheets act on: the outside area calculation, the
--   land-use list, the document relation, recalculation, detail import and export,
--   the choice of the columns a detail grid shows, and the parcel drawn from its
--   boundary points in the preview window (the points are kinds 208 and 205).

INSERT INTO tcInSheet (InSheetID, InSheetName, InSheetTypeID, InSheetPhyName, InSheetOwner, DisplayOrder) VALUES
    (203, '审核意见', 2, 'tbTddjShyj', 'dbo', 3),
    (204, '权利人', 3, 'tbTddjQlr', 'dbo', 4),
    (205, '宗地基本信息', 3, 'tbTddjZdxx', 'dbo', 5),
    (206, '建筑物信息', 3, 'tbTddjJzw', 'dbo', 6),
    (207, '权属调查记事', 3, 'tbTddjQsdc', 'dbo', 7),
    (208, '界址调查', 3, 'tbTddjJzdc', 'dbo', 8);

INSERT INTO tcBizInSheet (BizID, InSheetID) VALUES (2, 203), (2, 204), (2, 205), (2, 206), (2, 207), (2, 208);

INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo,
                       InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault,
                       ListTypeContent, UpdateField, AppendOperationInfo, SourceInFieldID, DisplayOrder) VALUES
    -- 203 审核意见
    (20301, 203, 'SHYJ', '审核意见', 101, NULL, NULL, NULL, 4, 512, NULL, NULL, NULL, NULL, NULL, 1),
    (20302, 203, 'SHR', '审核人', 101, NULL, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, 2),
    (20303, 203, 'SHRQ', '审核日期', 113, 1, NULL, NULL, 6, NULL, NULL, NULL, NULL, NULL, NULL, 3),
    (20304, 203, 'BZCL', '补正材料', 102, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 4),
    (20305, 203, 'CLMC', '材料名称', 101, NULL, NULL, 20304, 4, 512, NULL, NULL, NULL, NULL, NULL, 5),
    (20306, 203, 'FS', '份数', 101, NULL, NULL, 20304, 1, NULL, '1', NULL, NULL, NULL, NULL, 6),
    (20307, 203, 'YJMB', '意见模板', 127, NULL, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, 7),

    -- 204 权利人
    (20401, 204, 'QLRMC', '权利人名称', 101, NULL, NULL, NULL, 4, 512, NULL, NULL, NULL, NULL, NULL, 1),
    (20402, 204, 'ZJHM', '证件号码', 101, NULL, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, 2),
    (20403, 204, 'GYFS', '共有方式', 101, NULL, NULL, NULL, 4, NULL, '单独所有', '单独所有,共同共有,按份共有',
        NULL, NULL, NULL, 3),
    (20404, 204, 'FE', '份额(%)', 101, NULL, NULL, NULL, 3, NULL, NULL, NULL, NULL, NULL, NULL, 4),

    -- 205 宗地基本信息
    (20501, 205, 'ZDMC', '宗地名称', 101, NULL, NULL, NULL, 4, 512, NULL, NULL, NULL, NULL, NULL, 1),
    (20502, 205, 'ZDBM', '宗地编码', 101, NULL, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, 2),
    (20503, 205, 'ZDMJ', '宗地面积(平方米)', 101, NULL, NULL, NULL, 3, NULL, NULL, NULL, NULL, NULL, NULL, 3),
    (20504, 205, 'TDYT', '土地用途', 101, NULL, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, 4),
    (20505, 205, 'ZL', '坐落', 101, NULL, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, 5),
    (20506, 205, 'DJDCB', '地籍调查表', 101, NULL, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, 6),

    -- 206 建筑物信息
    (20601, 206, 'JZWMC', '建筑物名称', 101, NULL, NULL, NULL, 4, 512, NULL, NULL, NULL, NULL, NULL, 1),
    (20602, 206, 'JZMJ', '占地面积(平方米)', 101, NULL, NULL, NULL, 3, NULL, NULL, NULL, '20604=206', NULL, NULL, 2),
    (20603, 206, 'CS', '层数', 101, NULL, NULL, NULL, 1, NULL, NULL, NULL, '20604=206', NULL, NULL, 3),
    (20604, 206, 'ZJZMJ', '总建筑面积(平方米)', 104, NULL, '#20602#*#20603#', NULL, 3, NULL, NULL, NULL, NULL,
        NULL, NULL, 4),
    (20605, 206, 'JG', '结构', 101, NULL, NULL, NULL, 4, NULL, NULL, '钢混,砖混,砖木,其他', NULL, NULL, NULL, 5),

    -- 207 权属调查记事
    (20701, 207, 'DCRQ', '调查日期', 101, NULL, NULL, NULL, 6, NULL, NULL, NULL, NULL, NULL, NULL, 1),
    (20702, 207, 'DCY', '调查员', 101, NULL, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, 2),
    (20703, 207, 'QSJS', '权属调查记事', 101, NULL, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, 3),

    -- 208 界址调查
    (20801, 208, 'JZXLX', '界址线类型', 101, NULL, NULL, NULL, 4, NULL, NULL, '围墙,墙壁,栅栏,道路,沟渠,田埂',
        NULL, NULL, NULL, 1),
    (20802, 208, 'JZDS', '界址点数', 105, NULL, 'COUNT#20804#', NULL, 1, NULL, NULL, NULL, NULL, NULL, NULL, 2),
    (20803, 208, 'JZDMX', '界址点', 102, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 3),
    (20804, 208, 'JZDH', '界址点号', 208, NULL, NULL, 20803, 4, 512, NULL, NULL, '20802=208', NULL, NULL, 4),
    (20805, 208, 'XZB', 'X坐标', 205, 1, NULL, 20803, 3, NULL, NULL, NULL, NULL, NULL, NULL, 5),
    (20806, 208, 'YZB', 'Y坐标', 205, 2, NULL, 20803, 3, NULL, NULL, NULL, NULL, NULL, NULL, 6),
    (20807, 208, 'JBLX', '界标类型', 101, NULL, NULL, 20803, 4, NULL, NULL, '钢钉,水泥桩,石灰桩,喷涂', NULL, NULL,
        NULL, 7),
    (20808, 208, 'BZ', '备注', 101, NULL, NULL, 20803, 4, NULL, NULL, NULL, NULL, NULL, NULL, 8);

-- Groups. GroupProperty bits (from 1): 2 a single record keeps its own node, 3 sub-groups
-- and rows repeat under each record, 5 no first record is added by itself.
-- tcInsheetGroupDetail.Property bit 2: the group owns the sheet's rows.
INSERT INTO TcInSheetGroup (GroupID, GroupName, SeniorGroupID, DisplayOrder, GroupTypeID, GroupProperty,
                            AddRecordHint, BizID) VALUES
    (21, '宗地', NULL, 1, 0, 4, '宗地', 2),
    (22, '建筑物', 21, 2, 0, 20, '建筑物', 2),
    (23, '权属调查', 21, 3, 1, 4, NULL, 2);

INSERT INTO tcInsheetGroupDetail (GroupID, InSheetID, SeniorInFieldID, Property) VALUES
    (21, 205, NULL, 2),
    (22, 206, NULL, 2),
    (23, 207, NULL, 2),
    (23, 208, NULL, 2);

INSERT INTO TcGroupDisplayField (GroupID, InFieldID, DisplayOrder) VALUES
    (21, 20501, 1),
    (21, 20502, 2),
    (22, 20601, 1);

-- The land-use classes the 选择用途 button offers (a list table: level, text, id).
CREATE TABLE tlTdytClass (
    OrderID  INTEGER NOT NULL PRIMARY KEY,
    iLevel   INTEGER NOT NULL,
    ItemText VARCHAR(50) NOT NULL,
    ItemID   INTEGER
);
INSERT INTO tlTdytClass (OrderID, iLevel, ItemText, ItemID) VALUES
    (1, 1, '商服用地', 5),
    (2, 2, '零售商业用地', 51),
    (3, 2, '商务金融用地', 52),
    (4, 1, '工矿仓储用地', 6),
    (5, 2, '工业用地', 61),
    (6, 2, '仓储用地', 63),
    (7, 1, '住宅用地', 7),
    (8, 2, '城镇住宅用地', 71),
    (9, 2, '农村宅基地', 72);

-- Template tables. Numbered tables carry DetailNum1 and GroupSeniorID; detail tables
-- under a version or record carry SeniorDetailNum; the boundary points keep the
-- column choice of their grid per row (DisplayField).
CREATE TABLE tbTddjShyj (
    RecID         INTEGER NOT NULL,
    DetailNum1    INTEGER NOT NULL,
    GroupSeniorID INTEGER DEFAULT 0,
    SHYJ          MEMO,
    SHR           VARCHAR(30),
    SHRQ          DATETIME,
    YJMB          VARCHAR(200),
    PRIMARY KEY (RecID, DetailNum1)
);

CREATE TABLE TBTDDJSHYJD20304 (
    RecID           INTEGER NOT NULL,
    DetailNum1      INTEGER NOT NULL,
    SeniorDetailNum INTEGER,
    GroupSeniorID   INTEGER DEFAULT 0,
    CLMC            VARCHAR(100),
    FS              INTEGER,
    PRIMARY KEY (RecID, DetailNum1)
);

CREATE TABLE tbTddjQlr (
    RecID         INTEGER NOT NULL,
    DetailNum1    INTEGER NOT NULL,
    GroupSeniorID INTEGER DEFAULT 0,
    QLRMC         VARCHAR(100),
    ZJHM          VARCHAR(30),
    GYFS          VARCHAR(20),
    FE            NUMERIC(6,2),
    PRIMARY KEY (RecID, DetailNum1)
);

CREATE TABLE tbTddjZdxx (
    RecID         INTEGER NOT NULL,
    DetailNum1    INTEGER NOT NULL,
    GroupSeniorID INTEGER DEFAULT 0,
    ZDMC          VARCHAR(60),
    ZDBM          VARCHAR(30),
    ZDMJ          NUMERIC(14,2),
    TDYT          VARCHAR(50),
    ZL            VARCHAR(200),
    DJDCB         VARCHAR(100),
    PRIMARY KEY (RecID, DetailNum1)
);

CREATE TABLE tbTddjJzw (
    RecID         INTEGER NOT NULL,
    DetailNum1    INTEGER NOT NULL,
    GroupSeniorID INTEGER DEFAULT 0,
    JZWMC         VARCHAR(60),
    JZMJ          NUMERIC(12,2),
    CS            INTEGER,
    ZJZMJ         NUMERIC(14,2),
    JG            VARCHAR(10),
    PRIMARY KEY (RecID, DetailNum1)
);

CREATE TABLE tbTddjQsdc (
    RecID         INTEGER NOT NULL,
    DetailNum1    INTEGER NOT NULL,
    GroupSeniorID INTEGER DEFAULT 0,
    DCRQ          DATETIME,
    DCY           VARCHAR(30),
    QSJS          MEMO,
    PRIMARY KEY (RecID, DetailNum1)
);

CREATE TABLE tbTddjJzdc (
    RecID         INTEGER NOT NULL,
    DetailNum1    INTEGER NOT NULL,
    GroupSeniorID INTEGER DEFAULT 0,
    JZXLX         VARCHAR(20),
    JZDS          INTEGER,
    PRIMARY KEY (RecID, DetailNum1)
);

CREATE TABLE TBTDDJJZDCD20803 (
    RecID           INTEGER NOT NULL,
    DetailNum1      INTEGER NOT NULL,
    SeniorDetailNum INTEGER,
    GroupSeniorID   INTEGER DEFAULT 0,
    DisplayField    VARCHAR(200),
    JZDH            VARCHAR(20),
    XZB             NUMERIC(14,3),
    YZB             NUMERIC(14,3),
    JBLX            VARCHAR(20),
    BZ              VARCHAR(100),
    PRIMARY KEY (RecID, DetailNum1)
);

INSERT INTO tcInSheetDesign (InSheetID, FormColor, FieldBackColor, FieldForeColor, Content, Script, NewSaveFlag) VALUES
    (203, 16777215, -16777201, -16777198, dfm('layouts/203_shyj.dfm'), NULL, 0),
    (204, 16777215, -16777201, -16777198, dfm('layouts/204_qlr.dfm'), NULL, 0),
    (205, 16446192, -16777201, -16777198, dfm('layouts/205_zdxx.dfm'), NULL, 0),
    (206, 16446192, -16777201, -16777198, dfm('layouts/206_jzw.dfm'), NULL, 0),
    (207, 16446192, -16777201, -16777198, dfm('layouts/207_qsdc.dfm'), NULL, 0),
    (208, 16446192, -16777201, -16777198, dfm('layouts/208_jzdc.dfm'), NULL, 0);

-- 建设用地审批 (BizID 1): project sheet, land-use sheet with a parcel detail table and a
-- sketch map of the parcels, required documents and a document group for the batch alias.

INSERT INTO tcInSheet (InSheetID, InSheetName, InSheetTypeID, InSheetPhyName, InSheetOwner, DisplayOrder) VALUES
    (101, '项目基本情况', 1, 'tbJsydXmxx', 'dbo', 1),
    (102, '用地情况', 1, 'tbJsydYdqk', 'dbo', 2),
    (103, '征地补偿安置', 1, 'tbJsydZdbc', 'dbo', 3);

INSERT INTO tcBizInSheet (BizID, InSheetID) VALUES (1, 101), (1, 102), (1, 103);

-- InFieldProperty bits: 512 may not be empty, 1024 read-only, 4096 sort key, 8192 descending.
INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo,
                       InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault,
                       ListTypeContent, UpdateField, AppendOperationInfo, SourceInFieldID, DisplayOrder) VALUES
    (10101, 101, 'XMMC', '项目名称', 101, NULL, NULL, NULL, 4, 512, NULL, NULL, NULL, NULL, NULL, 1),
    (10102, 101, 'YDDW', '用地单位', 101, NULL, NULL, NULL, 4, 512, NULL, NULL, NULL, NULL, NULL, 2),
    (10103, 101, 'XMLX', '项目类型', 101, NULL, NULL, NULL, 4, NULL, '单独选址',
        '单独选址;城市分批次;村镇分批次;能源交通水利', NULL, NULL, NULL, 3),
    (10104, 101, 'SQRQ', '申请日期', 101, NULL, NULL, NULL, 6, NULL, NULL, NULL, NULL, NULL, NULL, 4),
    (10105, 101, 'XMWZ', '项目位置', 101, NULL, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, 5),
    (10106, 101, 'TZE', '总投资(万元)', 101, NULL, NULL, NULL, 3, NULL, NULL, NULL, NULL, NULL, NULL, 6),
    (10107, 101, 'LXR', '联系人', 101, NULL, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, 7),
    (10108, 101, 'LXDH', '联系电话', 101, NULL, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, 8),
    (10109, 101, 'BZ', '备注', 101, NULL, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, 9),

    (10201, 102, 'DKMX', '地块明细', 102, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1),
    (10202, 102, 'DKBH', '地块编号', 101, NULL, NULL, 10201, 4, 4608, NULL, NULL, NULL, NULL, NULL, 2),
    (10203, 102, 'DKMJ', '地块面积(公顷)', 101, NULL, NULL, 10201, 3, 512, NULL, NULL, NULL, NULL, NULL, 3),
    (10204, 102, 'DKYT', '规划用途', 101, NULL, NULL, 10201, 4, NULL, NULL,
        '住宅用地;商服用地;工矿仓储用地;公共管理与公共服务用地;交通运输用地', NULL, NULL, NULL, 4),
    (10205, 102, 'NYDMJ', '农用地面积(公顷)', 101, NULL, NULL, NULL, 3, NULL, NULL, NULL, NULL, NULL, NULL, 5),
    (10206, 102, 'GDMJ', '其中耕地(公顷)', 101, NULL, NULL, NULL, 3, NULL, NULL, NULL, NULL, NULL, NULL, 6),
    (10207, 102, 'JSYDMJ', '建设用地面积(公顷)', 101, NULL, NULL, NULL, 3, NULL, NULL, NULL, NULL, NULL, NULL, 7),
    (10208, 102, 'WLYDMJ', '未利用地面积(公顷)', 101, NULL, NULL, NULL, 3, NULL, NULL, NULL, NULL, NULL, NULL, 8),
    (10209, 102, 'DKSYT', '地块示意图', 101, NULL, NULL, NULL, 8, NULL, NULL, NULL, NULL, NULL, NULL, 9),

    (10301, 103, 'ZDBCBZ', '征地补偿标准(元/亩)', 101, NULL, NULL, NULL, 3, NULL, NULL, NULL, NULL, NULL, NULL, 1),
    (10302, 103, 'AZRK', '需安置农业人口(人)', 101, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL, NULL, 2),
    (10303, 103, 'AZTJ', '安置途径', 101, NULL, NULL, NULL, 4, NULL, '货币安置',
        '货币安置;留地安置;社会保障安置;就业安置', NULL, NULL, NULL, 3),
    (10304, 103, 'SBFY', '社保费用(万元)', 101, NULL, NULL, NULL, 3, NULL, NULL, NULL, NULL, NULL, NULL, 4),
    (10305, 103, 'TZYJ', '听证意见', 101, NULL, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, 5);

INSERT INTO tcImpDocType (ImpDocID, BizID, ImpDocName, ImpDocDescription, DefaultCount, AppendDes, DisplayOrder) VALUES
    (1001, 1, '建设用地申请表', '用地单位填写并盖章', 1, '原件', 1),
    (1002, 1, '建设项目批准文件', '项目审批、核准或备案文件', 1, '复印件', 2),
    (1003, 1, '土地权属证明材料', NULL, 1, '原件和复印件', 3),
    (1004, 1, '勘测定界图', '1:2000 勘测定界图及技术报告', 2, '原件', 4),
    (1005, 1, '土地利用现状图', '标注项目用地范围', 1, '原件', 5),
    (1006, 1, '补充耕地方案', NULL, 0, '原件', 6),
    (1007, 1, '征地听证材料', NULL, NULL, '复印件', 7);

INSERT INTO tcimpdocgroup (impdocgroupid, impdocgroupname) VALUES (1, '分批次报件要件');
INSERT INTO tcimpdocgroupdetail (impdocgroupid, impdocid) VALUES (1, 1001), (1, 1004), (1, 1005);

-- Template tables of the business.
CREATE TABLE toBiz1GroupInfo (
    RecID         INTEGER NOT NULL,
    GroupID       INTEGER NOT NULL,
    DetailNum1    INTEGER NOT NULL,
    GroupSeniorID INTEGER DEFAULT 0,
    RecordGUID    CHAR(32),
    PRIMARY KEY (RecID, GroupID, DetailNum1)
);

CREATE TABLE tbJsydXmxx (
    RecID INTEGER NOT NULL PRIMARY KEY,
    XMMC  VARCHAR(100),
    YDDW  VARCHAR(100),
    XMLX  VARCHAR(30),
    SQRQ  DATETIME,
    XMWZ  VARCHAR(200),
    TZE   NUMERIC(14,2),
    LXR   VARCHAR(30),
    LXDH  VARCHAR(30),
    BZ    MEMO
);

CREATE TABLE tbJsydYdqk (
    RecID  INTEGER NOT NULL PRIMARY KEY,
    NYDMJ  NUMERIC(14,4),
    GDMJ   NUMERIC(14,4),
    JSYDMJ NUMERIC(14,4),
    WLYDMJ NUMERIC(14,4),
    DKSYT  LONGBINARY
);

CREATE TABLE TBJSYDYDQKD10201 (
    RecID         INTEGER NOT NULL,
    DetailNum1    INTEGER NOT NULL,
    GroupSeniorID INTEGER DEFAULT 0,
    DKBH          VARCHAR(20),
    DKMJ          NUMERIC(12,4),
    DKYT          VARCHAR(50),
    PRIMARY KEY (RecID, DetailNum1)
);

CREATE TABLE tbJsydZdbc (
    RecID  INTEGER NOT NULL PRIMARY KEY,
    ZDBCBZ NUMERIC(12,2),
    AZRK   INTEGER,
    AZTJ   VARCHAR(30),
    SBFY   NUMERIC(14,2),
    TZYJ   MEMO
);

-- 土地登记 (BizID 2): application and parcel sheets.

INSERT INTO tcInSheet (InSheetID, InSheetName, InSheetTypeID, InSheetPhyName, InSheetOwner, DisplayOrder) VALUES
    (201, '土地登记申请书', 1, 'tbTddjSqs', 'dbo', 1),
    (202, '宗地情况', 1, 'tbTddjZd', 'dbo', 2);

INSERT INTO tcBizInSheet (BizID, InSheetID) VALUES (2, 201), (2, 202);

INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo,
                       InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault,
                       ListTypeContent, UpdateField, AppendOperationInfo, SourceInFieldID, DisplayOrder) VALUES
    (20101, 201, 'SQR', '申请人', 101, NULL, NULL, NULL, 4, 512, NULL, NULL, NULL, NULL, NULL, 1),
    (20102, 201, 'ZJLX', '证件类型', 101, NULL, NULL, NULL, 4, NULL, '居民身份证',
        '居民身份证;组织机构代码证;营业执照;其他', NULL, NULL, NULL, 2),
    (20103, 201, 'ZJHM', '证件号码', 101, NULL, NULL, NULL, 4, 512, NULL, NULL, NULL, NULL, NULL, 3),
    (20104, 201, 'DJLX', '登记类型', 101, NULL, NULL, NULL, 4, NULL, '初始登记',
        '初始登记;变更登记;转移登记;注销登记', NULL, NULL, NULL, 4),
    (20105, 201, 'SQRQ', '申请日期', 101, NULL, NULL, NULL, 6, NULL, NULL, NULL, NULL, NULL, NULL, 5),
    (20106, 201, 'TXDZ', '通讯地址', 101, NULL, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, 6),

    (20201, 202, 'ZDH', '宗地号', 101, NULL, NULL, NULL, 4, 512, NULL, NULL, NULL, NULL, NULL, 1),
    (20202, 202, 'ZL', '坐落', 101, NULL, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, 2),
    (20203, 202, 'ZDMJ', '宗地面积(平方米)', 101, NULL, NULL, NULL, 3, NULL, NULL, NULL, NULL, NULL, NULL, 3),
    (20204, 202, 'TDYT', '土地用途', 101, NULL, NULL, NULL, 4, NULL, NULL,
        '城镇住宅用地;商务金融用地;工业用地;农村宅基地', NULL, NULL, NULL, 4),
    (20205, 202, 'QLXZ', '权利性质', 101, NULL, NULL, NULL, 4, NULL, '出让', '出让;划拨;集体', NULL, NULL, NULL, 5),
    (20206, 202, 'SYQX', '使用期限(年)', 101, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL, NULL, 6),
    -- The land-use class above TDYT, filled together with it from the class list.
    (20207, 202, 'TDYTDL', '用途大类', 101, NULL, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, 7),
    -- The parcel's boundary: coordinate system (209), control point (210, IntInfo 1 X,
    -- 2 Y) and the boundary points (205 X/Y, 208 label, 211 kind: E ends a ring).
    (20208, 202, 'ZBXT', '坐标系统', 209, NULL, NULL, NULL, 4, NULL, '1954北京坐标系',
        '1954北京坐标系;1980西安坐标系;1987地方坐标系', NULL, NULL, NULL, 8),
    (20209, 202, 'KZDX', '控制点X', 210, 1, NULL, NULL, 3, NULL, NULL, NULL, NULL, NULL, NULL, 9),
    (20210, 202, 'KZDY', '控制点Y', 210, 2, NULL, NULL, 3, NULL, NULL, NULL, NULL, NULL, NULL, 10),
    (20211, 202, 'JZDZB', '界址点坐标', 102, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 11),
    (20212, 202, 'JZDH', '界址点号', 208, NULL, NULL, 20211, 4, NULL, NULL, NULL, NULL, NULL, NULL, 12),
    (20213, 202, 'XZB', 'X坐标', 205, 1, NULL, 20211, 3, NULL, NULL, NULL, NULL, NULL, NULL, 13),
    (20214, 202, 'YZB', 'Y坐标', 205, 2, NULL, 20211, 3, NULL, NULL, NULL, NULL, NULL, NULL, 14),
    (20215, 202, 'DLX', '圈结束', 211, NULL, NULL, 20211, 4, NULL, NULL, NULL, NULL, NULL, NULL, 15);

INSERT INTO tcImpDocType (ImpDocID, BizID, ImpDocName, ImpDocDescription, DefaultCount, AppendDes, DisplayOrder) VALUES
    (2001, 2, '土地登记申请书', NULL, 1, '原件', 1),
    (2002, 2, '申请人身份证明', '身份证或组织机构代码证', 1, '复印件', 2),
    (2003, 2, '土地权属来源证明', '出让合同、划拨决定书等', 1, '原件和复印件', 3),
    (2004, 2, '地籍调查表及宗地图', NULL, 1, '原件', 4);

CREATE TABLE toBiz2GroupInfo (
    RecID         INTEGER NOT NULL,
    GroupID       INTEGER NOT NULL,
    DetailNum1    INTEGER NOT NULL,
    GroupSeniorID INTEGER DEFAULT 0,
    RecordGUID    CHAR(32),
    PRIMARY KEY (RecID, GroupID, DetailNum1)
);

CREATE TABLE tbTddjSqs (
    RecID INTEGER NOT NULL PRIMARY KEY,
    SQR   VARCHAR(100),
    ZJLX  VARCHAR(30),
    ZJHM  VARCHAR(30),
    DJLX  VARCHAR(20),
    SQRQ  DATETIME,
    TXDZ  VARCHAR(200)
);

CREATE TABLE tbTddjZd (
    RecID INTEGER NOT NULL PRIMARY KEY,
    ZDH   VARCHAR(30),
    ZL    VARCHAR(200),
    ZDMJ  NUMERIC(14,2),
    TDYT  VARCHAR(30),
    QLXZ  VARCHAR(10),
    SYQX  INTEGER,
    TDYTDL VARCHAR(30),
    ZBXT  VARCHAR(30),
    KZDX  NUMERIC(14,3),
    KZDY  NUMERIC(14,3)
);

CREATE TABLE TBTDDJZDD20211 (
    RecID         INTEGER NOT NULL,
    DetailNum1    INTEGER NOT NULL,
    GroupSeniorID INTEGER DEFAULT 0,
    JZDH          VARCHAR(20),
    XZB           NUMERIC(14,3),
    YZB           NUMERIC(14,3),
    DLX           VARCHAR(2),
    PRIMARY KEY (RecID, DetailNum1)
);

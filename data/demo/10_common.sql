-- Demo configuration of a municipal land-resources bureau: business types, groups,
-- divisions and options shared by the business types.

INSERT INTO tcBiz (BizID, BizName, DisplayOrder) VALUES
    (1, '建设用地审批', 1),
    (2, '土地登记', 2),
    (3, '采矿权新立登记', 3);

INSERT INTO tcbizalias (bizid, bizaliasname, impdocgroupid) VALUES
    (1, '建设用地审批', NULL),
    (1, '城市分批次建设用地', 1),
    (2, '土地登记', NULL),
    (2, '土地变更登记', NULL),
    (3, '采矿权新立登记', NULL);

INSERT INTO tcWFProcDef (ProcDefID, BizID, ProcDefName) VALUES
    (11, 1, '建设用地审批流程'),
    (21, 2, '土地登记流程');

-- Business groups: two levels under the land administration.
INSERT INTO tcReceiveGroup (GroupID, GroupName, SeniorGroupID, DisplayOrder) VALUES
    (1, '用地管理', 0, 1),
    (2, '农用地转用与征收', 1, 1),
    (3, '地籍管理', 0, 2),
    (4, '矿产资源管理', 0, 3);

INSERT INTO tcReceiveGroupBiz (GroupID, BizID) VALUES
    (2, 1),
    (3, 2),
    (4, 3);

INSERT INTO tcCanton (CantonID, CantonName, CantonCode, SeniorID) VALUES
    (1, '杭州市', '330100', 0),
    (2, '宁波市', '330200', 0),
    (3, '温州市', '330300', 0),
    (11, '上城区', '330102', 1),
    (12, '拱墅区', '330105', 1),
    (13, '西湖区', '330106', 1),
    (14, '余杭区', '330110', 1),
    (15, '临安区', '330112', 1),
    (16, '桐庐县', '330122', 1),
    (21, '海曙区', '330203', 2),
    (22, '江北区', '330205', 2),
    (23, '鄞州区', '330212', 2),
    (24, '象山县', '330225', 2),
    (31, '鹿城区', '330302', 3),
    (32, '瓯海区', '330304', 3),
    (33, '永嘉县', '330324', 3);

INSERT INTO tcSysInfoOption (OptionID, OptionName, IntOption) VALUES
    (7, '要件文件最大尺寸(MB)', 20);

-- Stock phrases of each business type. "$id$" takes the text of field id of the
-- case, "#label#" is a slot the clerk fills in the phrase picker.
INSERT INTO tcPhrase (PhraseID, PhraseCode, PhraseContent, BizID, DisplayOrder) VALUES
    (1, 'TY', '同意', 1, 1),
    (2, 'FHGH', '符合土地利用总体规划。', 1, 2),
    (3, 'BCGD', '补充耕地数量、质量已落实，实行占补平衡。', 1, 3),
    (4, 'XMYD', '$10101$拟用地#用地面积#公顷，其中耕地#耕地面积#公顷。', 1, 4),
    (5, 'DWSQ', '$10102$申请使用国有建设用地，用于#用途#。', 1, 5),
    (6, 'TY', '同意', 2, 1),
    (7, 'BTY', '不同意', 2, 2),
    (8, 'DJZL', '登记资料齐全，符合登记条件。', 2, 3),
    (9, 'QSQX', '权属清楚，界址清楚，面积准确，无权属争议。', 2, 4),
    (10, 'ZDMJ', '宗地位于$20202$，共#面积#平方米。', 2, 5),
    (11, 'SQDJ', '$20101$申请#登记类型#，经审核符合登记条件。', 2, 6),
    (12, 'TY', '同意', 3, 1),
    (13, 'KQFW', '矿区范围清楚，与相邻矿区无重叠。', 3, 2),
    (14, 'KSXL', '$30101$申请新立采矿权，开采矿种为$30103$，生产规模#规模#万吨/年。', 3, 3);

-- Print sheets of the demo's business types. Their report layouts are kept as text under
-- reports/ and stored as the report engine reads them: rpt() adds the layout header and
-- compiles the component stream. Components marked FormPart belong to the pre-printed
-- form and are left out when printing over one ("套打").
--   建设用地审批: a case cover with values, money and Chinese dates, the seal and the
--     location map picture; the parcel list with a page header, a group per planned use
--     and page numbers over many pages (all parcels: Property 4).
--   土地登记: the approval form with one review opinion per version (the newest by
--     default, others chosen in "表单设置") and its materials as a sub-report; the list
--     of right holders, landscape, over several pages; the parcel's boundary points.
--   采矿权新立登记: the application form.
INSERT INTO tcPrnSheet (PrnSheetID, PrnSheetName, PrnSheetTypeID, DefaultPrintName, BizID, InSheetID, DisplayOrder) VALUES
    (101, '建设用地审批呈报表', 1, NULL, 1, NULL, 1),
    (102, '建设用地地块明细表', 1, NULL, 1, NULL, 2),
    (201, '土地登记审批表', 1, NULL, 2, NULL, 1),
    (202, '权利人清单', 1, NULL, 2, NULL, 2),
    (203, '宗地界址点成果表', 1, NULL, 2, NULL, 3),
    (301, '采矿权申请登记书', 1, NULL, 3, NULL, 1);

INSERT INTO tcPrnSheetDesign (PrnSheetID, FormTag, Content, InSheetIDs, Property) VALUES
    (101, '101', rpt('reports/jsyd_cover.rpt'), '101;103;105', 0),
    (102, '102', rpt('reports/jsyd_parcels.rpt'), '101;102', 4),
    (201, '201', rpt('reports/tddj_approval.rpt'), '201;203', 0),
    (202, '202', rpt('reports/tddj_holders.rpt'), '204', 4),
    (203, '203', rpt('reports/tddj_points.rpt'), '202', 4),
    (301, '301', rpt('reports/ckq_application.rpt'), '301', 0);

-- Word-processor templates of 建设用地审批 (PrnSheetTypeID 5), made with LibreOffice
-- and kept as Word 97 documents; templates/*.fodt are the same documents as readable
-- text, to be edited and saved again as .doc. Placeholders are struck through and read
-- description(name|format) for a value, description(name|format|MODE,FLAGS) for a column
-- of the sheet's detail table. InSheetID names the input sheet whose fields they use.
--   建设用地地块情况表 (sheet 102, all parcels: Property 4): a header value; the parcels
--     down the table (VU) with equal uses merged (A) and zero areas left empty (B); the
--     uses along a row growing the table (HU); the parcel numbers in a cell split into
--     columns (HF) and the numbers and areas in cells split into rows (VF); the parcels'
--     sketch map picture.
--   用地附件与核对情况表 (sheet 105): a header value, dictionary values and the
--     location map picture.
INSERT INTO tcPrnSheet (PrnSheetID, PrnSheetName, PrnSheetTypeID, DefaultPrintName, BizID, InSheetID, DisplayOrder) VALUES
    (103, '建设用地地块情况表', 5, NULL, 1, 102, 3),
    (104, '用地附件与核对情况表', 5, NULL, 1, 105, 4);

INSERT INTO tcPrnSheetDesign (PrnSheetID, FormTag, Content, InSheetIDs, Property) VALUES
    (103, '103', readfile('templates/jsyd_parcels.doc'), '102', 4),
    (104, '104', readfile('templates/jsyd_attach.doc'), '105', 0);

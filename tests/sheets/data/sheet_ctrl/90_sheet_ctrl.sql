-- Laid over the demo configuration for the sheet tests: the application sheet of
-- 土地登记 (201) has no design row, and the supplementary materials of the review
-- sheet (203) name required documents (a document-list column).
DELETE FROM tcInSheetDesign WHERE InSheetID = 201;

INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo,
                       InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault,
                       ListTypeContent, UpdateField, AppendOperationInfo, SourceInFieldID, DisplayOrder) VALUES
    (20309, 203, 'YJMC', '要件名称', 161, NULL, 'ImpDocName', 20304, 4, NULL, NULL, NULL, NULL, NULL, NULL, 9);
ALTER TABLE TBTDDJSHYJD20304 ADD COLUMN YJMC VARCHAR(100);

object lblTitle: TLabel
  Left = 12
  Top = 10
  Width = 300
  Height = 19
  Hint = 'InSheetEditForm'
  AutoSize = False
  Caption = '要件清单'
end
object lblImpDocID: TLabel
  Left = 12
  Top = 44
  Width = 60
  Height = 12
  Hint = 'InSheetEditForm'
  Alignment = taRightJustify
  Caption = '要件类型：'
end
object edImpDocID: TDBEdit
  Left = 76
  Top = 40
  Width = 120
  Height = 21
  Hint = 'InSheetEditForm'
  DataField = 'ImpDocID'
  TabOrder = 0
  Tag = 19001
end
object bvLine: TBevel
  Left = 12
  Top = 72
  Width = 300
  Height = 2
  Hint = 'InSheetEditForm'
  Shape = bsTopLine
end
object lblNote: TLabel
  Left = 12
  Top = 84
  Width = 300
  Height = 12
  Hint = 'InSheetEditForm'
  AutoSize = False
  Caption = '本表列出案卷的要件，供要件核对字段读取，不在业务中显示。'
end
object lblNote2: TLabel
  Left = 12
  Top = 102
  Width = 300
  Height = 12
  Hint = 'InSheetEditForm'
  AutoSize = False
  Caption = '要件由要件窗口维护。'
end

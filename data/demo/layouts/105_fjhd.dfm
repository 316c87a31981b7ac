object lblTitle: TLabel
  Left = 12
  Top = 10
  Width = 636
  Height = 19
  Hint = 'InSheetEditForm'
  Alignment = taCenter
  AutoSize = False
  Caption = '附件与核对'
  Font.Charset = GB2312_CHARSET
  Font.Color = clNavy
  Font.Height = -19
  Font.Name = '黑体'
  Font.Style = [fsBold]
  ParentFont = False
end
object gbPlace: TGroupBox
  Left = 12
  Top = 40
  Width = 636
  Height = 84
  Hint = 'InSheetEditForm'
  Caption = '位置与地类'
  TabOrder = 0
end
object lblSZS: TLabel
  Left = 16
  Top = 26
  Width = 48
  Height = 12
  Hint = 'gbPlace'
  Alignment = taRightJustify
  Caption = '所在市：'
end
object lcSZS: TDBLookupComboBox
  Left = 68
  Top = 22
  Width = 120
  Height = 21
  Hint = 'gbPlace'
  DataField = 'SZS'
  TabOrder = 0
  Tag = 10501
end
object lblSZX: TLabel
  Left = 200
  Top = 26
  Width = 72
  Height = 12
  Hint = 'gbPlace'
  Alignment = taRightJustify
  Caption = '所在县(区)：'
end
object lcSZX: TDBLookupComboBox
  Left = 276
  Top = 22
  Width = 120
  Height = 21
  Hint = 'gbPlace'
  DataField = 'SZX'
  TabOrder = 1
  Tag = 10502
end
object lblXZQDM: TLabel
  Left = 408
  Top = 26
  Width = 72
  Height = 12
  Hint = 'gbPlace'
  Alignment = taRightJustify
  Caption = '行政区代码：'
end
object edXZQDM: TDBEdit
  Left = 484
  Top = 22
  Width = 136
  Height = 21
  Hint = 'gbPlace'
  DataField = 'XZQDM'
  TabOrder = 2
  Tag = 10503
end
object lblZYDL: TLabel
  Left = 4
  Top = 54
  Width = 60
  Height = 12
  Hint = 'gbPlace'
  Alignment = taRightJustify
  Caption = '主要地类：'
end
object lcZYDL: TDBLookupComboBox
  Left = 68
  Top = 50
  Width = 120
  Height = 21
  Hint = 'gbPlace'
  DataField = 'ZYDL'
  TabOrder = 3
  Tag = 10504
end
object gbKind: TGroupBox
  Left = 12
  Top = 134
  Width = 636
  Height = 48
  Hint = 'InSheetEditForm'
  Caption = '用地性质（单选）'
  TabOrder = 1
end
object ckXZJSYD: TDBCheckBox
  Left = 16
  Top = 20
  Width = 180
  Height = 17
  Hint = 'gbKind'
  Caption = '新增建设用地'
  DataField = 'XZJSYD'
  TabOrder = 0
  Tag = 10505
  ValueChecked = '1'
  ValueUnchecked = '0'
end
object ckCLJSYD: TDBCheckBox
  Left = 216
  Top = 20
  Width = 180
  Height = 17
  Hint = 'gbKind'
  Caption = '存量建设用地'
  DataField = 'CLJSYD'
  TabOrder = 1
  Tag = 10506
  ValueChecked = '1'
  ValueUnchecked = '0'
end
object ckHHYD: TDBCheckBox
  Left = 416
  Top = 20
  Width = 180
  Height = 17
  Hint = 'gbKind'
  Caption = '新增与存量混合'
  DataField = 'HHYD'
  TabOrder = 2
  Tag = 10507
  ValueChecked = '1'
  ValueUnchecked = '0'
end
object gbDocs: TGroupBox
  Left = 12
  Top = 192
  Width = 636
  Height = 48
  Hint = 'InSheetEditForm'
  Caption = '要件'
  TabOrder = 2
end
object ckYFKCDJT: TDBCheckBox
  Left = 16
  Top = 20
  Width = 180
  Height = 17
  Hint = 'gbDocs'
  Caption = '已附勘测定界图'
  DataField = 'YFKCDJT'
  TabOrder = 0
  Tag = 10508
  ValueChecked = '1'
  ValueUnchecked = '0'
end
object lblKCDJTFS: TLabel
  Left = 216
  Top = 22
  Width = 96
  Height = 12
  Hint = 'gbDocs'
  Alignment = taRightJustify
  Caption = '勘测定界图份数：'
end
object edKCDJTFS: TDBEdit
  Left = 316
  Top = 18
  Width = 60
  Height = 21
  Hint = 'gbDocs'
  DataField = 'KCDJTFS'
  TabOrder = 1
  Tag = 10509
end
object gbFiles: TGroupBox
  Left = 12
  Top = 250
  Width = 636
  Height = 150
  Hint = 'InSheetEditForm'
  Caption = '附件与示意图'
  TabOrder = 3
end
object lblSQFJ: TLabel
  Left = 16
  Top = 22
  Width = 60
  Height = 12
  Hint = 'gbFiles'
  Alignment = taRightJustify
  Caption = '申请附件：'
end
object edSQFJ: TDBEdit
  Left = 80
  Top = 18
  Width = 220
  Height = 21
  Hint = 'gbFiles'
  DataField = 'SQFJ'
  TabOrder = 0
  Tag = 10510
end
object olSQFJ: TOleContainer
  Left = 80
  Top = 44
  Width = 220
  Height = 96
  Hint = 'gbFiles'
  TabOrder = 1
  Tag = 10510
end
object lblWZSYT: TLabel
  Left = 316
  Top = 22
  Width = 72
  Height = 12
  Hint = 'gbFiles'
  Alignment = taRightJustify
  Caption = '位置示意图：'
end
object imWZSYT: TqxDBImage
  Left = 392
  Top = 18
  Width = 228
  Height = 122
  Hint = 'gbFiles'
  DataField = 'WZSYT'
  TabOrder = 2
  Tag = 10511
end
object lblHDYJ: TLabel
  Left = 12
  Top = 414
  Width = 60
  Height = 12
  Hint = 'InSheetEditForm'
  Alignment = taRightJustify
  Caption = '核对意见：'
end
object mmHDYJ: TDBMemo
  Left = 12
  Top = 432
  Width = 636
  Height = 60
  Hint = 'InSheetEditForm'
  DataField = 'HDYJ'
  ScrollBars = ssVertical
  TabOrder = 4
  Tag = 10512
end
object DCScripter1: TDCScripter
  Hint = 'InSheetEditForm'
end

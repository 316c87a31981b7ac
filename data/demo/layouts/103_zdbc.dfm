object lblTitle: TLabel
  Left = 12
  Top = 10
  Width = 636
  Height = 19
  Hint = 'InSheetEditForm'
  Alignment = taCenter
  AutoSize = False
  Caption = '征地补偿安置'
  Font.Charset = GB2312_CHARSET
  Font.Color = clNavy
  Font.Height = -19
  Font.Name = '黑体'
  Font.Style = [fsBold]
  ParentFont = False
end
object pcComp: TPageControl
  Left = 12
  Top = 40
  Width = 636
  Height = 330
  Hint = 'DesBox'
  ActivePage = tsComp
  TabOrder = 0
end
object tsComp: TTabSheet
  Hint = 'pcComp'
  Caption = '补偿安置'
end
object lblZDBCBZ: TLabel
  Left = 12
  Top = 20
  Width = 126
  Height = 12
  Hint = 'tsComp'
  Alignment = taRightJustify
  Caption = '征地补偿标准(元/亩)：'
end
object edZDBCBZ: TDBEdit
  Left = 142
  Top = 16
  Width = 160
  Height = 21
  Hint = 'tsComp'
  DataField = 'ZDBCBZ'
  TabOrder = 0
  Tag = 10301
end
object lblAZRK: TLabel
  Left = 18
  Top = 48
  Width = 120
  Height = 12
  Hint = 'tsComp'
  Alignment = taRightJustify
  Caption = '需安置农业人口(人)：'
end
object edAZRK: TDBEdit
  Left = 142
  Top = 44
  Width = 160
  Height = 21
  Hint = 'tsComp'
  DataField = 'AZRK'
  TabOrder = 1
  Tag = 10302
end
object lblAZTJ: TLabel
  Left = 78
  Top = 76
  Width = 60
  Height = 12
  Hint = 'tsComp'
  Alignment = taRightJustify
  Caption = '安置途径：'
end
object cbAZTJ: TDBComboBox
  Left = 142
  Top = 72
  Width = 160
  Height = 20
  Hint = 'tsComp'
  Style = csDropDownList
  DataField = 'AZTJ'
  ItemHeight = 12
  Items.Strings = (
    '货币安置'
    '留地安置'
    '社会保障安置'
    '就业安置')
  TabOrder = 2
  Tag = 10303
end
object lblSBFY: TLabel
  Left = 42
  Top = 104
  Width = 96
  Height = 12
  Hint = 'tsComp'
  Alignment = taRightJustify
  Caption = '社保费用(万元)：'
end
object edSBFY: TDBEdit
  Left = 142
  Top = 100
  Width = 160
  Height = 21
  Hint = 'tsComp'
  DataField = 'SBFY'
  TabOrder = 3
  Tag = 10304
end
object gbDone: TGroupBox
  Left = 330
  Top = 10
  Width = 282
  Height = 96
  Hint = 'tsComp'
  Caption = '办理情况'
  TabOrder = 4
end
object ckYGZ: TDBCheckBox
  Left = 16
  Top = 28
  Width = 250
  Height = 17
  Hint = 'gbDone'
  Caption = '已告知征地补偿安置标准'
  DataField = 'YGZ'
  TabOrder = 0
  Tag = 10306
  ValueChecked = '1'
  ValueUnchecked = '0'
end
object ckYTZ: TDBCheckBox
  Left = 16
  Top = 60
  Width = 250
  Height = 17
  Hint = 'gbDone'
  Caption = '已组织征地听证'
  DataField = 'YTZ'
  TabOrder = 1
  Tag = 10307
  ValueChecked = '1'
  ValueUnchecked = '0'
end
object tsHearing: TTabSheet
  Hint = 'pcComp'
  Caption = '听证意见'
  ImageIndex = 1
end
object lblTZYJ: TLabel
  Left = 8
  Top = 8
  Width = 60
  Height = 12
  Hint = 'tsHearing'
  Caption = '听证意见：'
end
object mmTZYJ: TDBMemo
  Left = 8
  Top = 26
  Width = 612
  Height = 264
  Hint = 'tsHearing'
  DataField = 'TZYJ'
  ScrollBars = ssVertical
  TabOrder = 0
  Tag = 10305
end
object DCScripter1: TDCScripter
  Hint = 'InSheetEditForm'
end

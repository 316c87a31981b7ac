object lblTitle: TLabel
  Left = 12
  Top = 10
  Width = 656
  Height = 19
  Hint = 'InSheetEditForm'
  Alignment = taCenter
  AutoSize = False
  Caption = '建筑物信息'
  Font.Charset = GB2312_CHARSET
  Font.Color = clNavy
  Font.Height = -19
  Font.Name = '黑体'
  Font.Style = [fsBold]
  ParentFont = False
end
object lblJZWMC: TLabel
  Left = 24
  Top = 48
  Width = 72
  Height = 12
  Hint = 'DesBox'
  Caption = '建筑物名称：'
end
object edJZWMC: TDBEdit
  Left = 108
  Top = 44
  Width = 220
  Height = 21
  Hint = 'InSheetEditForm'
  DataField = 'JZWMC'
  TabOrder = 0
  Tag = 20601
end
object lblJG: TLabel
  Left = 348
  Top = 48
  Width = 36
  Height = 12
  Hint = 'DesBox'
  Caption = '结构：'
end
object cbJG: TDBComboBox
  Left = 396
  Top = 44
  Width = 140
  Height = 21
  Hint = 'InSheetEditForm'
  DataField = 'JG'
  TabOrder = 1
  Tag = 20605
end
object lblJZMJ: TLabel
  Left = 24
  Top = 80
  Width = 60
  Height = 12
  Hint = 'DesBox'
  Caption = '占地面积：'
end
object edJZMJ: TDBEdit
  Left = 108
  Top = 76
  Width = 120
  Height = 21
  Hint = 'InSheetEditForm'
  DataField = 'JZMJ'
  TabOrder = 2
  Tag = 20602
end
object lblCS: TLabel
  Left = 348
  Top = 80
  Width = 36
  Height = 12
  Hint = 'DesBox'
  Caption = '层数：'
end
object edCS: TDBEdit
  Left = 396
  Top = 76
  Width = 80
  Height = 21
  Hint = 'InSheetEditForm'
  DataField = 'CS'
  TabOrder = 3
  Tag = 20603
end
object lblZJZMJ: TLabel
  Left = 24
  Top = 112
  Width = 72
  Height = 12
  Hint = 'DesBox'
  Caption = '总建筑面积：'
end
object edZJZMJ: TDBEdit
  Left = 108
  Top = 108
  Width = 120
  Height = 21
  Hint = 'InSheetEditForm'
  DataField = 'ZJZMJ'
  TabOrder = 4
  Tag = 20604
end
object btnZJZMJ: TqxDBTextBtn
  Left = 236
  Top = 106
  Width = 96
  Height = 25
  Hint = 'InSheetEditForm'
  Caption = '重新计算'
  DataField = 'ZJZMJ'
  TabOrder = 5
  Tag = 20604
  qxBtnStyle = qxbsRefresh
end

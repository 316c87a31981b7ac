object lblTitle: TLabel
  Left = 12
  Top = 10
  Width = 656
  Height = 19
  Hint = 'InSheetEditForm'
  Alignment = taCenter
  AutoSize = False
  Caption = '宗地基本信息'
  Font.Charset = GB2312_CHARSET
  Font.Color = clNavy
  Font.Height = -19
  Font.Name = '黑体'
  Font.Style = [fsBold]
  ParentFont = False
end
object lblZDMC: TLabel
  Left = 24
  Top = 48
  Width = 60
  Height = 12
  Hint = 'DesBox'
  Caption = '宗地名称：'
end
object edZDMC: TDBEdit
  Left = 96
  Top = 44
  Width = 200
  Height = 21
  Hint = 'InSheetEditForm'
  DataField = 'ZDMC'
  TabOrder = 0
  Tag = 20501
end
object lblZDBM: TLabel
  Left = 330
  Top = 48
  Width = 60
  Height = 12
  Hint = 'DesBox'
  Caption = '宗地编码：'
end
object edZDBM: TDBEdit
  Left = 402
  Top = 44
  Width = 200
  Height = 21
  Hint = 'InSheetEditForm'
  DataField = 'ZDBM'
  TabOrder = 1
  Tag = 20502
end
object lblZDMJ: TLabel
  Left = 24
  Top = 80
  Width = 60
  Height = 12
  Hint = 'DesBox'
  Caption = '宗地面积：'
end
object edZDMJ: TDBEdit
  Left = 96
  Top = 76
  Width = 120
  Height = 21
  Hint = 'InSheetEditForm'
  DataField = 'ZDMJ'
  TabOrder = 2
  Tag = 20503
end
object btnZDMJ: TqxDBTextBtn
  Left = 222
  Top = 74
  Width = 96
  Height = 25
  Hint = 'InSheetEditForm'
  Caption = '面积量算'
  DataField = 'ZDMJ'
  DLLName = 'qxArea.dll'
  ProcName = 'ClassAreaTable'
  AppInfo = 'CoreBizID=2'
  EditCoreBizInfo.CoreBizID = '2'
  EditCoreBizInfo.CoreBizName = '土地登记'
  TabOrder = 3
  Tag = 20503
  qxBtnStyle = qxbsCustomEx
end
object lblTDYT: TLabel
  Left = 330
  Top = 80
  Width = 60
  Height = 12
  Hint = 'DesBox'
  Caption = '土地用途：'
end
object edTDYT: TDBEdit
  Left = 402
  Top = 76
  Width = 160
  Height = 21
  Hint = 'InSheetEditForm'
  DataField = 'TDYT'
  TabOrder = 4
  Tag = 20504
end
object btnTDYT: TqxDBTextBtn
  Left = 568
  Top = 74
  Width = 88
  Height = 25
  Hint = 'InSheetEditForm'
  Caption = '选择用途'
  DataField = 'TDYT'
  ProcName = 'tlTdytClass'
  TabOrder = 5
  Tag = 20504
  qxBtnStyle = qxbsParcelCode
end
object lblZL: TLabel
  Left = 24
  Top = 112
  Width = 36
  Height = 12
  Hint = 'DesBox'
  Caption = '坐落：'
end
object edZL: TDBEdit
  Left = 96
  Top = 108
  Width = 560
  Height = 21
  Hint = 'InSheetEditForm'
  DataField = 'ZL'
  TabOrder = 6
  Tag = 20505
end
object lblDJDCB: TLabel
  Left = 24
  Top = 144
  Width = 72
  Height = 12
  Hint = 'DesBox'
  Caption = '地籍调查表：'
end
object edDJDCB: TDBEdit
  Left = 108
  Top = 140
  Width = 300
  Height = 21
  Hint = 'InSheetEditForm'
  DataField = 'DJDCB'
  TabOrder = 7
  Tag = 20506
end
object btnDJDCB: TqxDBTextBtn
  Left = 414
  Top = 138
  Width = 112
  Height = 25
  Hint = 'InSheetEditForm'
  Caption = '关联要件'
  DataField = 'DJDCB'
  AppInfo = '2004;地籍调查表及宗地图'
  TabOrder = 8
  Tag = 20506
  qxBtnStyle = qxbsImpDocRel
end

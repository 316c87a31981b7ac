object lblTitle: TLabel
  Left = 12
  Top = 10
  Width = 636
  Height = 19
  Hint = 'InSheetEditForm'
  Alignment = taCenter
  AutoSize = False
  Caption = '建设项目基本情况'
  Font.Charset = GB2312_CHARSET
  Font.Color = clNavy
  Font.Height = -19
  Font.Name = '黑体'
  Font.Style = [fsBold]
  ParentFont = False
end
object gbProject: TGroupBox
  Left = 12
  Top = 40
  Width = 636
  Height = 142
  Hint = 'InSheetEditForm'
  Caption = '项目信息'
  TabOrder = 0
end
object lblXMMC: TLabel
  Left = 24
  Top = 26
  Width = 72
  Height = 12
  Hint = 'gbProject'
  Alignment = taRightJustify
  Caption = '项目名称：'
end
object edXMMC: TDBEdit
  Left = 100
  Top = 22
  Width = 520
  Height = 21
  Hint = 'gbProject'
  DataField = 'XMMC'
  MaxLength = 100
  TabOrder = 0
  Tag = 10101
end
object lblYDDW: TLabel
  Left = 24
  Top = 54
  Width = 72
  Height = 12
  Hint = 'gbProject'
  Alignment = taRightJustify
  Caption = '用地单位：'
end
object edYDDW: TDBEdit
  Left = 100
  Top = 50
  Width = 520
  Height = 21
  Hint = 'gbProject'
  DataField = 'YDDW'
  MaxLength = 100
  TabOrder = 1
  Tag = 10102
end
object lblXMLX: TLabel
  Left = 24
  Top = 82
  Width = 72
  Height = 12
  Hint = 'gbProject'
  Alignment = taRightJustify
  Caption = '项目类型：'
end
object cbXMLX: TDBComboBox
  Left = 100
  Top = 78
  Width = 200
  Height = 20
  Hint = 'gbProject'
  Style = csDropDownList
  DataField = 'XMLX'
  ItemHeight = 12
  Items.Strings = (
    '单独选址'
    '城市分批次'
    '村镇分批次'
    '能源交通水利')
  TabOrder = 2
  Tag = 10103
end
object lblSQRQ: TLabel
  Left = 344
  Top = 82
  Width = 72
  Height = 12
  Hint = 'gbProject'
  Alignment = taRightJustify
  Caption = '申请日期：'
end
object edSQRQ: TDBEdit
  Left = 420
  Top = 78
  Width = 200
  Height = 21
  Hint = 'gbProject'
  DataField = 'SQRQ'
  TabOrder = 3
  Tag = 10104
end
object lblXMWZ: TLabel
  Left = 24
  Top = 110
  Width = 72
  Height = 12
  Hint = 'gbProject'
  Alignment = taRightJustify
  Caption = '项目位置：'
end
object edXMWZ: TDBEdit
  Left = 100
  Top = 106
  Width = 520
  Height = 21
  Hint = 'gbProject'
  DataField = 'XMWZ'
  MaxLength = 200
  TabOrder = 4
  Tag = 10105
end
object gbContact: TGroupBox
  Left = 12
  Top = 192
  Width = 636
  Height = 86
  Hint = 'DesBox'
  Caption = '投资与联系人'
  TabOrder = 1
end
object lblTZE: TLabel
  Left = 12
  Top = 26
  Width = 84
  Height = 12
  Hint = 'gbContact'
  Alignment = taRightJustify
  Caption = '总投资(万元)：'
end
object edTZE: TDBEdit
  Left = 100
  Top = 22
  Width = 200
  Height = 21
  Hint = 'gbContact'
  DataField = 'TZE'
  TabOrder = 0
  Tag = 10106
end
object lblLXR: TLabel
  Left = 344
  Top = 26
  Width = 72
  Height = 12
  Hint = 'gbContact'
  Alignment = taRightJustify
  Caption = '联系人：'
end
object edLXR: TDBEdit
  Left = 420
  Top = 22
  Width = 200
  Height = 21
  Hint = 'gbContact'
  DataField = 'LXR'
  MaxLength = 30
  TabOrder = 1
  Tag = 10107
end
object lblLXDH: TLabel
  Left = 344
  Top = 54
  Width = 72
  Height = 12
  Hint = 'gbContact'
  Alignment = taRightJustify
  Caption = '联系电话：'
end
object edLXDH: TDBEdit
  Left = 420
  Top = 50
  Width = 200
  Height = 21
  Hint = 'gbContact'
  DataField = 'LXDH'
  MaxLength = 30
  TabOrder = 2
  Tag = 10108
end
object lblBZ: TLabel
  Left = 12
  Top = 290
  Width = 36
  Height = 12
  Hint = 'InSheetEditForm'
  Caption = '备注：'
end
object mmBZ: TDBMemo
  Left = 12
  Top = 308
  Width = 636
  Height = 80
  Hint = 'InSheetEditForm'
  DataField = 'BZ'
  ScrollBars = ssVertical
  TabOrder = 2
  Tag = 10109
end
object DCScripter1: TDCScripter
  Hint = 'InSheetEditForm'
end

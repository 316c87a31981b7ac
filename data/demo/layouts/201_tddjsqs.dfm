object pnlHead: TPanel
  Left = 0
  Top = 0
  Width = 680
  Height = 44
  Hint = 'InSheetEditForm'
  Align = alTop
  BevelOuter = bvNone
  Color = 15786184
  TabOrder = 0
end
object lblTitle: TLabel
  Left = 12
  Top = 12
  Width = 140
  Height = 19
  Hint = 'pnlHead'
  Caption = '土地登记申请书'
  Font.Charset = GB2312_CHARSET
  Font.Color = clNavy
  Font.Height = -19
  Font.Name = '黑体'
  Font.Style = [fsBold]
  ParentFont = False
end
object lblRequired: TLabel
  Left = 548
  Top = 18
  Width = 120
  Height = 12
  Hint = 'pnlHead'
  Anchors = [akTop, akRight]
  Caption = '带 * 的项目必须填写'
  Font.Charset = GB2312_CHARSET
  Font.Color = clMaroon
  Font.Height = -12
  Font.Name = '宋体'
  Font.Style = []
  ParentFont = False
end
object bvTop: TBevel
  Left = 12
  Top = 52
  Width = 656
  Height = 2
  Hint = 'InSheetEditForm'
  Shape = bsTopLine
end
object lblSQR: TLabel
  Left = 48
  Top = 70
  Width = 48
  Height = 12
  Hint = 'DesBox'
  Alignment = taRightJustify
  Caption = '申请人：'
end
object edSQR: TDBEdit
  Left = 100
  Top = 66
  Width = 480
  Height = 21
  Hint = 'InSheetEditForm'
  DataField = 'SQR'
  MaxLength = 100
  TabOrder = 1
  Tag = 20101
end
object lblSQRStar: TLabel
  Left = 584
  Top = 70
  Width = 6
  Height = 12
  Hint = 'DesBox'
  Caption = '*'
  Font.Charset = GB2312_CHARSET
  Font.Color = clRed
  Font.Height = -12
  Font.Name = '宋体'
  Font.Style = []
  ParentFont = False
end
object lblZJLX: TLabel
  Left = 36
  Top = 98
  Width = 60
  Height = 12
  Hint = 'InSheetEditForm'
  Alignment = taRightJustify
  Caption = '证件类型：'
end
object cbZJLX: TDBComboBox
  Left = 100
  Top = 94
  Width = 150
  Height = 20
  Hint = 'DesBox'
  Style = csDropDownList
  DataField = 'ZJLX'
  ItemHeight = 12
  Items.Strings = (
    '居民身份证'
    '组织机构代码证'
    '营业执照'
    '其他')
  TabOrder = 2
  Tag = 20102
end
object lblZJHM: TLabel
  Left = 296
  Top = 98
  Width = 60
  Height = 12
  Hint = 'InSheetEditForm'
  Alignment = taRightJustify
  Caption = '证件号码：'
end
object edZJHM: TDBEdit
  Left = 360
  Top = 94
  Width = 220
  Height = 21
  Hint = 'DesBox'
  DataField = 'ZJHM'
  MaxLength = 30
  TabOrder = 3
  Tag = 20103
end
object lblZJHMStar: TLabel
  Left = 584
  Top = 98
  Width = 6
  Height = 12
  Hint = 'InSheetEditForm'
  Caption = '*'
  Font.Charset = GB2312_CHARSET
  Font.Color = clRed
  Font.Height = -12
  Font.Name = '宋体'
  Font.Style = []
  ParentFont = False
end
object lblDJLX: TLabel
  Left = 36
  Top = 126
  Width = 60
  Height = 12
  Hint = 'DesBox'
  Alignment = taRightJustify
  Caption = '登记类型：'
end
object cbDJLX: TDBComboBox
  Left = 100
  Top = 122
  Width = 150
  Height = 20
  Hint = 'InSheetEditForm'
  Style = csDropDownList
  DataField = 'DJLX'
  ItemHeight = 12
  Items.Strings = (
    '初始登记'
    '变更登记'
    '转移登记'
    '注销登记')
  TabOrder = 4
  Tag = 20104
end
object lblSQRQ: TLabel
  Left = 296
  Top = 126
  Width = 60
  Height = 12
  Hint = 'DesBox'
  Alignment = taRightJustify
  Caption = '申请日期：'
end
object edSQRQ: TDBEdit
  Left = 360
  Top = 122
  Width = 120
  Height = 21
  Hint = 'InSheetEditForm'
  DataField = 'SQRQ'
  TabOrder = 5
  Tag = 20105
end
object lblTXDZ: TLabel
  Left = 36
  Top = 154
  Width = 60
  Height = 12
  Hint = 'DesBox'
  Alignment = taRightJustify
  Caption = '通讯地址：'
end
object edTXDZ: TDBEdit
  Left = 100
  Top = 150
  Width = 480
  Height = 21
  Hint = 'InSheetEditForm'
  DataField = 'TXDZ'
  MaxLength = 200
  TabOrder = 6
  Tag = 20106
end
object shpSeal: TShape
  Left = 440
  Top = 190
  Width = 140
  Height = 90
  Hint = 'DesBox'
  Brush.Style = bsClear
  Pen.Color = clGray
  Pen.Style = psDash
end
object lblSeal: TLabel
  Left = 468
  Top = 262
  Width = 84
  Height = 12
  Hint = 'InSheetEditForm'
  Caption = '申请人（签章）'
end

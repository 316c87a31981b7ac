object ScrollBox1: TScrollBox
  Left = 0
  Top = 0
  Width = 680
  Height = 470
  BorderStyle = bsNone
  TabOrder = 0
  object lblTitle: TLabel
    Left = 12
    Top = 10
    Width = 656
    Height = 19
    Alignment = taCenter
    AutoSize = False
    Caption = '宗地情况'
    Font.Charset = GB2312_CHARSET
    Font.Color = clNavy
    Font.Height = -19
    Font.Name = '黑体'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object pnlParcel: TPanel
    Left = 12
    Top = 40
    Width = 656
    Height = 132
    BevelInner = bvLowered
    TabOrder = 0
    object lblZDH: TLabel
      Left = 68
      Top = 16
      Width = 48
      Height = 12
      Alignment = taRightJustify
      Caption = '宗地号：'
    end
    object edZDH: TDBEdit
      Left = 120
      Top = 12
      Width = 180
      Height = 21
      DataField = 'ZDH'
      MaxLength = 30
      TabOrder = 0
      Tag = 20201
    end
    object lblZDMJ: TLabel
      Left = 328
      Top = 16
      Width = 108
      Height = 12
      Alignment = taRightJustify
      Caption = '宗地面积(平方米)：'
    end
    object edZDMJ: TDBEdit
      Left = 440
      Top = 12
      Width = 180
      Height = 21
      DataField = 'ZDMJ'
      TabOrder = 1
      Tag = 20203
    end
    object lblZL: TLabel
      Left = 80
      Top = 44
      Width = 36
      Height = 12
      Alignment = taRightJustify
      Caption = '坐落：'
    end
    object edZL: TDBEdit
      Left = 120
      Top = 40
      Width = 500
      Height = 21
      DataField = 'ZL'
      MaxLength = 200
      TabOrder = 2
      Tag = 20202
    end
    object lblTDYT: TLabel
      Left = 56
      Top = 72
      Width = 60
      Height = 12
      Alignment = taRightJustify
      Caption = '土地用途：'
    end
    object cbTDYT: TDBComboBox
      Left = 120
      Top = 68
      Width = 180
      Height = 20
      Style = csDropDownList
      DataField = 'TDYT'
      ItemHeight = 12
      Items.Strings = (
        '城镇住宅用地'
        '商务金融用地'
        '工业用地'
        '农村宅基地')
      TabOrder = 3
      Tag = 20204
    end
    object lblQLXZ: TLabel
      Left = 376
      Top = 72
      Width = 60
      Height = 12
      Alignment = taRightJustify
      Caption = '权利性质：'
    end
    object cbQLXZ: TDBComboBox
      Left = 440
      Top = 68
      Width = 180
      Height = 20
      Style = csDropDownList
      DataField = 'QLXZ'
      ItemHeight = 12
      Items.Strings = (
        '出让'
        '划拨'
        '集体')
      TabOrder = 4
      Tag = 20205
    end
    object lblSYQX: TLabel
      Left = 32
      Top = 100
      Width = 84
      Height = 12
      Alignment = taRightJustify
      Caption = '使用期限(年)：'
    end
    object edSYQX: TDBEdit
      Left = 120
      Top = 96
      Width = 180
      Height = 21
      DataField = 'SYQX'
      TabOrder = 5
      Tag = 20206
    end
  end
end

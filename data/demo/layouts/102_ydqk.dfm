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
    Caption = '用地情况'
    Font.Charset = GB2312_CHARSET
    Font.Color = clNavy
    Font.Height = -19
    Font.Name = '黑体'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object gbArea: TGroupBox
    Left = 12
    Top = 40
    Width = 656
    Height = 84
    Caption = '用地面积（公顷）'
    TabOrder = 0
    object lblNYDMJ: TLabel
      Left = 44
      Top = 26
      Width = 72
      Height = 12
      Alignment = taRightJustify
      Caption = '农用地面积：'
    end
    object edNYDMJ: TDBEdit
      Left = 120
      Top = 22
      Width = 180
      Height = 21
      DataField = 'NYDMJ'
      TabOrder = 0
      Tag = 10205
    end
    object lblGDMJ: TLabel
      Left = 376
      Top = 26
      Width = 60
      Height = 12
      Alignment = taRightJustify
      Caption = '其中耕地：'
    end
    object edGDMJ: TDBEdit
      Left = 440
      Top = 22
      Width = 180
      Height = 21
      DataField = 'GDMJ'
      TabOrder = 1
      Tag = 10206
    end
    object lblJSYDMJ: TLabel
      Left = 32
      Top = 54
      Width = 84
      Height = 12
      Alignment = taRightJustify
      Caption = '建设用地面积：'
    end
    object edJSYDMJ: TDBEdit
      Left = 120
      Top = 50
      Width = 180
      Height = 21
      DataField = 'JSYDMJ'
      TabOrder = 2
      Tag = 10207
    end
    object lblWLYDMJ: TLabel
      Left = 352
      Top = 54
      Width = 84
      Height = 12
      Alignment = taRightJustify
      Caption = '未利用地面积：'
    end
    object edWLYDMJ: TDBEdit
      Left = 440
      Top = 50
      Width = 180
      Height = 21
      DataField = 'WLYDMJ'
      TabOrder = 3
      Tag = 10208
    end
  end
  object gbParcels: TGroupBox
    Left = 12
    Top = 134
    Width = 440
    Height = 300
    Caption = '地块明细'
    TabOrder = 1
    object navParcels: TDBNavigator
      Left = 10
      Top = 22
      Width = 240
      Height = 25
      VisibleButtons = [nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbPost, nbCancel]
      Flat = True
      ShowHint = True
      TabOrder = 0
      Tag = 10201
    end
    object btnFind: TqxDBNavBtn
      Left = 258
      Top = 22
      Width = 75
      Height = 25
      Caption = '查找'
      TabOrder = 1
      Tag = 10201
      qxBtnStyle = qxbsQuery
    end
    object grdParcels: TDBGrid
      Left = 10
      Top = 54
      Width = 420
      Height = 236
      TabOrder = 2
      TitleFont.Charset = GB2312_CHARSET
      TitleFont.Color = clWindowText
      TitleFont.Height = -12
      TitleFont.Name = '宋体'
      TitleFont.Style = []
      Tag = 10201
      Columns = <
        item
          Expanded = False
          FieldName = 'DKBH'
          Title.Caption = '地块编号'
          Width = 100
        end
        item
          Expanded = False
          FieldName = 'DKMJ'
          Title.Caption = '地块面积(公顷)'
          Width = 110
        end
        item
          Expanded = False
          FieldName = 'DKYT'
          PickList.Strings = (
            '住宅用地'
            '商服用地'
            '工矿仓储用地'
            '公共管理与公共服务用地'
            '交通运输用地')
          Title.Caption = '规划用途'
          Width = 170
        end>
    end
  end
  object gbSketch: TGroupBox
    Left = 462
    Top = 134
    Width = 206
    Height = 300
    Caption = '地块示意图'
    TabOrder = 2
    object imDKSYT: TqxDBImage
      Left = 10
      Top = 22
      Width = 186
      Height = 268
      DataField = 'DKSYT'
      TabOrder = 0
      Tag = 10209
    end
  end
  object lblNote: TLabel
    Left = 12
    Top = 444
    Width = 288
    Height = 12
    Caption = '注：各地块面积之和应等于建设用地面积。'
    Font.Charset = GB2312_CHARSET
    Font.Color = clGray
    Font.Height = -12
    Font.Name = '宋体'
    Font.Style = []
    ParentFont = False
  end
end

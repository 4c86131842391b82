; Orvo demo: the ending by the sea
@CLRS 0
@BG BG_SKY,2
@SPR #AS2,2
@IF #MEET=1
{
【遥】
日曜日の朝、駅で待ってるね。
}
@ELSE
{
【遥】
日曜日の朝、公園で待ってるね。
}
【湊】
うん。……海、楽しみだな。
;; the staff roll: each line rises over the picture, an empty line leaves a gap
@ROLLMODE 1,640,750,0
@BG BG_SKY,0
― スタッフ ―

シナリオ　Orvo デモ班
グラフィック　アセット生成器
音楽　デモサウンド

プログラム　Orvo



@ROLLMODE 0
@BG BG_SKY,2
;; the end: the last page stays until the window is closed
夏の約束 ―― おしまい\
:the_end
=
@GO the_end

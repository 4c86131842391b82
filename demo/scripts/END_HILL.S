; Orvo demo: the ending on the hill
@CLRS 0
@BG BG_NIGHT,2
@SPR #BS1,2
@IF #MEET=1
{
【湊】
駅に集合して、夕方から登ろう。
}
@ELSE
{
【湊】
公園に集合して、夕方から登ろう。
}
【遥】
うん。丘の上なら、星もきっときれいだね。
;; the staff roll: each line rises over the picture, an empty line leaves a gap
@ROLLMODE 1,640,750,0
@BG BG_NIGHT,0
― スタッフ ―

シナリオ　Orvo デモ班
グラフィック　アセット生成器
音楽　デモサウンド

プログラム　Orvo



@ROLLMODE 0
@BG BG_NIGHT,2
;; the end: the last page stays until the window is closed
星の約束 ―― おしまい\
:the_end
=
@GO the_end

; Orvo demo: the scenes — backgrounds, sets, costumes, every transition family, and sound
;; the day's music, a wind rising on loop channel 0
@MUSIC 1
@LPSEFI WIND,1500,0
@BG BG_SKY,2
@SPR #AS1,1
@CV HA0001
【遥】
今日はいい天気だね。
@SPR #AS2,#BS1,2
@CV MI0001
【湊】
うん、散歩に行こうか。
@UNTIL CV
@SE STEPS
;; blinds and circles; the night has its own music and the wind dies down
@LPSEFO 1200,0
@MUSIC 2
@BG BG_NIGHT,11
@BG BG_SKY,12
@BG BG_NIGHT,17
@BG BG_SKY,18
;; wipes through generated patterns and through a loaded rule
@BG BG_NIGHT,15
@BG BG_SKY,20
@MASK RULE_DIAG
@BG #ROOM_LAMP,6
;; the winter costumes: key A and key B take their second variant
!S700=2
!S701=2
@SPR #AS3,#BS1,#AS2,9
@SE CHIME
@CV HA0002
【遥】
ただいま……ちょっと寒いね。
@OBJ_SET 0,OBJ_STAR,600,60,2
@OVR OVR_FRAME,1
@SHAKE 1,8,600
@BGZOOM 1500,1000,640,360
@UNTIL BGZ
@BGZOOM 1000,500,640,360
@UNTIL BGZ
;; a timed cross-fade of 300 ms, and a rule fade of 800 ms
@CLRS 0
@BG BG_NIGHT,0
@UPDATE 300
@BG BG_SKY,0
@MFADE 800,RULE_DIAG
@CV MI0002
【湊】
また明日ね。
@UNTIL CV
;; back to the day: its music fades out first
@MUSIC -60
@SLEEP 800
:again
@JMP SCENE01

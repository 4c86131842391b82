; Orvo demo: the first script
!#VISITS=1
!V1=0
!D1=0
; add 0..4 into the total
@LOOP V1<5
{
!D1=D1+V1
!V1=V1+1
}
@IF #TOTAL=10
{
!#MOOD=1
}
@ELSE
{
!#MOOD=2
}
@CALL DEMO01
@IF #MOOD=1 @GO happy
!V20=99
:happy
!V21=D1*2+1
@JMP SCENE01

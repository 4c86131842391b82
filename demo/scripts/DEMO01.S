; Orvo demo: a called script with a branch block
!V30=3
@SWITCH
{
<(V30=1)
!V31=10
<(V30=3)
!V31=30
<
!V31=99
}
@RETURN

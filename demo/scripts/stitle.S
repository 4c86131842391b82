; Orvo demo: the title that the window menu's "タイトルへ戻る" comes back to;
; play starts again from the beginning
@TITLEMODE 0
@JMP _start

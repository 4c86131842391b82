; The system settings: the backlog screen darkens the game behind its list.
BLOG_DARK:8,16,40,216

[playlist]
NumberOfEntries=3
File1=a.mp3
Title1=First
Length1=-1
File2=/b.mp3
File4=d.mp3
Version=2
